// SPDX-License-Identifier: MIT
// The built library, loaded as a host loads it: dlopen, then dlsym by name.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace gpvi::test {

using QueryFunction = const char* (*)();
using PasteFunction = int (*)(const char*, char*);

class LoadedLibrary {
 public:
  // One load for the whole test process, as a host keeps it.
  static LoadedLibrary& Get() {
    static LoadedLibrary library(GPVI_LIBRARY_PATH);
    return library;
  }

  [[nodiscard]] void* Symbol(const std::string& name) const { return dlsym(handle_, name.c_str()); }

  [[nodiscard]] QueryFunction Query(const std::string& name) const {
    void* symbol = Symbol(name);
    if (symbol == nullptr) throw std::runtime_error("no export " + name);
    return reinterpret_cast<QueryFunction>(symbol);
  }

  [[nodiscard]] PasteFunction Paste() const {
    return reinterpret_cast<PasteFunction>(Symbol("PasteFunc"));
  }

  // Calls the named query.
  [[nodiscard]] std::string Call(const std::string& name) const { return Query(name)(); }

  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

 private:
  explicit LoadedLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  }
  ~LoadedLibrary() = default;  // kept loaded until the process ends

  void* handle_;
};

}  // namespace gpvi::test
