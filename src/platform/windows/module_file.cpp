// Windows: the module loader decides which file a name denotes.
//
// The version functions find the file themselves, as the loader would: they
// open the name with LoadLibraryExW as a data file, which hands back a
// module already loaded under that name and otherwise searches for a
// relative name along the module search path. What is left to check here is
// that nothing else can be read: no code of the target runs (the version
// functions never run any), and a file that is no program image fails.
// version_probe.cpp (tests/windows) measures each of these under Wine.
#include "platform/module_file.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/checked_cursor.h"
#include "platform/trace.h"

namespace gpvi {
namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint64_t kPeOffsetField = 0x3C;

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

// Reads up to `bytes.size()` bytes at `offset`; the count read, 0 on failure.
std::size_t ReadAt(HANDLE file, std::uint64_t offset, std::span<std::uint8_t> bytes) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
  DWORD read = 0;
  if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, &at) == FALSE) return 0;
  return read;
}

// The test the Linux build applies as well (pe_probe.cpp): "MZ", and at the
// offset its header names, "PE\0\0". A text file, a 16-bit program and an
// LZ-compressed file fail it. Wine 8's version functions refuse those as
// well (version_probe.cpp), but that is their choice and no promise: the
// 16-bit versions of these functions read such files, so the test is ours.
bool HasImageHeaders(HANDLE file) {
  std::array<std::uint8_t, 1024> head{};
  const ByteView header(head.data(), ReadAt(file, 0, head));
  if (header.U16(0) != kDosMagic) return false;
  const auto peOffset = header.U32(kPeOffsetField);
  if (!peOffset) return false;
  if (const auto signature = header.U32(*peOffset)) return *signature == kPeSignature;
  // A header that starts past the first kilobyte is read where it is.
  std::array<std::uint8_t, 4> distant{};
  const ByteView farSignature(distant.data(), ReadAt(file, *peOffset, distant));
  return farSignature.U32(0) == kPeSignature;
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
  const bool image = GetFileType(file.get()) == FILE_TYPE_DISK && HasImageHeaders(file.get());
  if (!image) trace::Report([&](auto& o) { o.WalkStopped(trace::WalkStop::kNotImage); });
  return image;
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
  // Null: the host's executable.
  if (moduleName == nullptr) return GetModuleFileNameA(nullptr, path.data(), capacity) != 0;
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
  if (HMODULE module = GetModuleHandleA(moduleName)) {
    return GetModuleFileNameA(module, path.data(), capacity) != 0;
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
