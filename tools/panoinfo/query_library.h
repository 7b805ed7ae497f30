// The library as a host holds it: loaded with dlopen, exports looked up by
// name with dlsym, never linked in, so panoinfo sees exactly what a host sees.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gpvi::panoinfo {

using QueryFunction = const char* (*)();
using PasteFunction = int (*)(const char* name, char* output);

class QueryLibrary {
 public:
  // Loads `path`; a path without '/' goes through the loader's search path.
  // On failure returns nullopt and sets `error` to dlerror()'s text.
  static std::optional<QueryLibrary> Open(const std::string& path, std::string& error);

  QueryLibrary(QueryLibrary&& other) noexcept;
  QueryLibrary& operator=(QueryLibrary&& other) noexcept;
  QueryLibrary(const QueryLibrary&) = delete;
  QueryLibrary& operator=(const QueryLibrary&) = delete;
  ~QueryLibrary();

  // nullptr when the library has no export of that name.
  [[nodiscard]] QueryFunction Query(const std::string& name) const;
  [[nodiscard]] PasteFunction Paste() const;

  // The file the loader actually opened (resolved through the search path).
  [[nodiscard]] std::string LoadedPath() const;

 private:
  explicit QueryLibrary(void* handle) : handle_(handle) {}
  [[nodiscard]] void* Symbol(const std::string& name) const;

  void* handle_ = nullptr;
};

// Where to look for the library when no --library is given, in order: next
// to the executable (the build tree), in the library directory relative to
// it (an install), then the bare file name for the loader's search path.
std::vector<std::string> DefaultLibraryCandidates(const std::string& executableDirectory);

// The first candidate that exists as a file, else the last (the bare name).
std::string ChooseDefaultLibrary(const std::vector<std::string>& candidates);

// Directory of the running executable, from /proc/self/exe; empty if unknown.
std::string ExecutableDirectory();

}  // namespace gpvi::panoinfo
