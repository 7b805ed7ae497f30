/*
 * Locates a shared library, loads it with dlopen and hands out its exports as typed function
 * pointers. The directory from ExecutableDirectory can feed DefaultLibraryCandidates, whose list
 * ChooseDefaultLibrary reduces to one path for QueryLibrary::Open. A QueryLibrary owns one dlopen
 * reference, so pointers taken from it must not be called once it is destroyed or assigned over.
 */
#include "query_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "queries/export_catalogue.h"

#ifndef GPVI_RELATIVE_LIBDIR
#define GPVI_RELATIVE_LIBDIR "../lib"
#endif

namespace gpvi::panoinfo {
namespace {

constexpr const char* kSonameFile = "libGetPanoVersionInfo.so.1";
constexpr const char* kDevelopmentFile = "libGetPanoVersionInfo.so";

}  // namespace

std::optional<QueryLibrary> QueryLibrary::Open(const std::string& path, std::string& error) {
  dlerror();
  // RTLD_NOW resolves undefined symbols here, so a missing one fails in Open and not at a later
  // call. RTLD_LOCAL keeps the exports out of symbol lookup for libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : path + ": cannot be loaded";
    return std::nullopt;
  }
  return QueryLibrary(handle);
}

// The source is left with a null handle, which its destructor skips, so the reference is closed
// once. A moved-from object must not be queried: glibc's dlsym reads a null handle as
// RTLD_DEFAULT.
QueryLibrary::QueryLibrary(QueryLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

QueryLibrary& QueryLibrary::operator=(QueryLibrary&& other) noexcept {
  // Without this test, self-assignment would close the handle and then keep it.
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

QueryLibrary::~QueryLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* QueryLibrary::Symbol(const std::string& name) const {
  return dlsym(handle_, name.c_str());
}

// dlsym hands back an object pointer; POSIX guarantees that it converts to
// the function pointer type the export really has.
QueryFunction QueryLibrary::Query(const std::string& name) const {
  return reinterpret_cast<QueryFunction>(Symbol(name));  // NOLINT(*-reinterpret-cast)
}

PasteFunction QueryLibrary::Paste() const {
  return reinterpret_cast<PasteFunction>(Symbol("PasteFunc"));  // NOLINT(*-reinterpret-cast)
}

std::string QueryLibrary::LoadedPath() const {
  // dlinfo would need _GNU_SOURCE's link_map; dladdr on any export says the
  // same, and a library that lacks some exports still has others.
  void* anchor = nullptr;
  for (const auto& entry : kExportCatalogue) {
    anchor = Symbol(std::string(entry.name));
    if (anchor != nullptr) break;
  }
  Dl_info info{};
  if (anchor != nullptr && dladdr(anchor, &info) != 0 && info.dli_fname != nullptr) {
    // Symbolic links are left alone: which of the SONAME links was taken
    // is part of the answer.
    std::error_code ignored;
    // A relative dli_fname is completed from the current directory at the time of this call, not
    // of the load. If that fails, the loader's own text is returned.
    const auto absolute = std::filesystem::absolute(info.dli_fname, ignored);
    return absolute.empty() ? std::string(info.dli_fname) : absolute.lexically_normal().string();
  }
  return {};
}

std::vector<std::string> DefaultLibraryCandidates(const std::string& executableDirectory) {
  std::vector<std::string> candidates;
  if (!executableDirectory.empty()) {
    const std::filesystem::path here(executableDirectory);
    const std::filesystem::path libdir = here / GPVI_RELATIVE_LIBDIR;
    // For "/opt/x/bin" and "../lib" this tries "/opt/x/bin", then "/opt/x/lib", with the SONAME
    // first in each.
    for (const auto& directory : {here, libdir}) {
      candidates.push_back((directory / kSonameFile).lexically_normal().string());
      candidates.push_back((directory / kDevelopmentFile).lexically_normal().string());
    }
  }
  candidates.emplace_back(kSonameFile);
  return candidates;
}

std::string ChooseDefaultLibrary(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code ignored;
    // The bare name is skipped because a match in the current directory would not be the file
    // dlopen finds by searching.
    if (candidate.find('/') != std::string::npos &&
        std::filesystem::is_regular_file(candidate, ignored)) {
      return candidate;
    }
  }
  // The list must not be empty, since back() would then be undefined.
  return candidates.back();
}

std::string ExecutableDirectory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

}  // namespace gpvi::panoinfo
