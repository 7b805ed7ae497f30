// A temporary install directory with its own Win.ini, chosen through WININI.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/pe_writer.h"

namespace gpvi::test {

class TempInstall {
 public:
  TempInstall() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gpvi-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    base_ = pattern;
    installDir_ = base_ / "inst";
    std::filesystem::create_directories(installDir_);
    iniPath_ = base_ / "win.ini";
    setenv("WININI", iniPath_.c_str(), 1);
  }
  ~TempInstall() {
    unsetenv("WININI");
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  TempInstall(const TempInstall&) = delete;
  TempInstall& operator=(const TempInstall&) = delete;

  // Makes the install directory exactly `length` characters long.
  void PadInstallDir(std::size_t length) {
    const std::size_t current = base_.string().size() + 1;
    if (length <= current) throw std::runtime_error("base path too long to pad");
    installDir_ = base_ / std::string(length - current, 'd');
    std::filesystem::create_directories(installDir_);
  }

  void WriteIni(const std::string& text) const {
    std::ofstream(iniPath_, std::ios::binary | std::ios::trunc) << text;
  }
  void WriteFile(const std::string& relative, const Bytes& bytes) const {
    WriteFileAt(installDir_ / relative, bytes);
  }
  static void WriteFileAt(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path, bytes);
  }

  [[nodiscard]] const std::filesystem::path& base() const { return base_; }
  [[nodiscard]] const std::filesystem::path& installDir() const { return installDir_; }
  [[nodiscard]] const std::filesystem::path& iniPath() const { return iniPath_; }

 private:
  std::filesystem::path base_;
  std::filesystem::path installDir_;
  std::filesystem::path iniPath_;
};

}  // namespace gpvi::test
