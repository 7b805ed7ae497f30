// SPDX-License-Identifier: MIT
// Process state a test changes and must give back: a scratch folder, an
// environment variable, the current directory. POSIX only, so header only:
// tests/support/*.cpp is built for the Windows host too.
#pragma once

#include <stdlib.h>  // mkdtemp, setenv, unsetenv

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gpvi::test {

// A new folder under the temporary directory, removed with its contents.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "gpvi-") {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + name);
    // Canonical, so that paths the code under test hands back (resolved,
    // through a symlinked temporary directory) compare equal to ours.
    path_ = std::filesystem::canonical(name);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) a variable and puts it back afterwards,
// whatever Set did to it in between.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Goes back to the current directory of its construction.
class ScopedCurrentPath {
 public:
  ScopedCurrentPath() : saved_(std::filesystem::current_path()) {}
  ~ScopedCurrentPath() {
    std::error_code ignored;  // a destructor must not throw
    std::filesystem::current_path(saved_, ignored);
  }
  ScopedCurrentPath(const ScopedCurrentPath&) = delete;
  ScopedCurrentPath& operator=(const ScopedCurrentPath&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace gpvi::test
