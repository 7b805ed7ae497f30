// SPDX-License-Identifier: MIT
// Windows: the module loader decides which file a name denotes.
//
// The version functions find the file themselves, as the loader would: they
// open the name with LoadLibraryExW as a data file, which hands back a
// module already loaded under that name and otherwise searches for a
// relative name along the module search path. What is left to check here is
// that nothing else can be read: no code of the target runs (the version
// functions never run any), a file that is no program image fails, and so
// does an image whose version resource the version functions would follow
// out of the file (they trust its directory, its data entries and the
// block's own length). version_probe.cpp and damaged_host.cpp (tests/windows)
// measure each of these under Wine.
#include "platform/module_file.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/trace.h"
#include "platform/version/file_source.h"
#include "platform/version/pe_locator.h"

namespace gpvi {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "X:\..." and "\\server\share\..." (also "\\?\" and "\\.\"): the loader
// takes such a name as it is and searches nowhere. "\dir" and "X:dir" are
// relative to the current drive or folder and go the loader's own way.
bool IsFullPath(const char* name) {
  const bool driveLetter = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
                           name[1] == ':' && IsSeparator(name[2]);
  return driveLetter || (IsSeparator(name[0]) && IsSeparator(name[1]));
}

// Closes the handle on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// "MZ" pointing at "PE\0\0", the test the Linux build applies as well: a
// text file, a 16-bit program and an LZ-compressed file fail it. Wine 8's
// version functions refuse those as well (version_probe.cpp), but that is
// their choice and no promise: the 16-bit versions of these functions read
// such files, so the test is ours. Then what the version functions trust of
// the image, checked by the walk the Linux build reads its files with: the
// file passes, or it fails as damaged version data do.
bool HoldsReadableImage(HANDLE file) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) == FALSE || size.QuadPart < 0) return false;
  version::FileSource source(file, static_cast<std::uint64_t>(size.QuadPart));
  const auto stop = version::CheckVersionResources(source);
  if (!stop) return true;
  trace::Report([&](auto& o) { o.WalkStopped(*stop); });
  // As Windows' own functions answer for a version resource they find damaged.
  if (*stop != trace::WalkStop::kNotImage) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return false;
}

bool IsProgramImageFile(const char* name) {
  // Shared every way, as the version functions open it: a host that has
  // the file open for writing still gets its answer.
  const FileHandle file(CreateFileA(name, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  trace::Report([&](auto& o) {
    o.FunctionCalled("CreateFileA", name, file.valid(), GetLastError());
  });
  if (!file.valid()) return false;
  // A device (CON in any folder, a pipe, a serial port) could make a read
  // wait forever; a folder does not open without backup semantics.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    trace::Report([&](auto& o) { o.WalkStopped(trace::WalkStop::kNotImage); });
    return false;
  }
  return HoldsReadableImage(file.get());
}

bool CopyName(const char* moduleName, std::span<char> path) {
  const std::size_t length = strnlen(moduleName, path.size());
  if (length >= path.size()) return false;
  std::memcpy(path.data(), moduleName, length + 1);
  return true;
}

}  // namespace

bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept {
  const auto capacity = static_cast<DWORD>(path.size());
  // Null: the host's executable. It and any module already loaded are read
  // from their files like any other, so their files are checked alike: the
  // loader checks nothing of their version resources.
  if (moduleName == nullptr) {
    return GetModuleFileNameA(nullptr, path.data(), capacity) != 0 &&
           IsProgramImageFile(path.data());
  }
  // A full path denotes one file, whether loaded as a module or not: the
  // version functions read a loaded one from its mapping, an other one from
  // the file. Checking the header is the whole cost (one open, one read),
  // where mapping the file as an image first cost as much as reading its
  // version data.
  if (IsFullPath(moduleName)) return IsProgramImageFile(moduleName) && CopyName(moduleName, path);

  // A relative name is searched for, which only the loader can do as it
  // does: a module already loaded in the host (null: the host's executable)
  // is read from the file it was loaded from; any other name is loaded as
  // data only, so that none of its code (entry point, TLS callbacks, its
  // imports' initialisers) runs inside the host, and the search runs along
  // the module search path (the host's folder first, not only the current
  // one). The version functions search for the name the same way, so
  // handing them the name itself makes them read the file checked here.
  // That file is not walked for damaged version data, as a full path's is:
  // the loader's search leaves no handle of ours to read it through, and
  // only the check of the block's root length (version_functions.cpp)
  // stands between it and the version functions.
  if (HMODULE module = GetModuleHandleA(moduleName)) {
    return GetModuleFileNameA(module, path.data(), capacity) != 0 &&
           IsProgramImageFile(path.data());
  }
  HMODULE image = LoadLibraryExA(moduleName, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  trace::Report([&](auto& o) {
    o.FunctionCalled("LoadLibraryExA", moduleName, image != nullptr, GetLastError());
  });
  if (image == nullptr) return false;
  FreeLibrary(image);
  return CopyName(moduleName, path);
}

}  // namespace gpvi
