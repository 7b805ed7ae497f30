// SPDX-License-Identifier: MIT
// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA over PE
// files read as data. The names are Windows names, found as the module
// functions find them. The size call walks the file and hands what it found
// to the data call that follows it for the same name on the same thread;
// any other data call opens and walks the file afresh.
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "platform/module/resolve_name.h"
#include "platform/regular_file.h"
#include "platform/trace.h"
#include "platform/version/file_source.h"
#include "platform/version/interface_language.h"
#include "platform/version/pe_locator.h"
#include "platform/version/query_block.h"
#include "platform/version/walk_handoff.h"
#include "platform/version_path.h"
#include "platform/win32_functions.h"

namespace {

using gpvi::RegularFile;
using gpvi::version::FileSource;

bool WindowsFolderExists(std::string_view folder) noexcept try {
  return gpvi::module::ResolveWindowsName(folder).has_value();
} catch (...) {
  return true;
}

// The descriptor of the regular file a Windows name denotes, or -1 with the
// last error set, in the codes Windows' version functions give (measured
// under Wine: tests/version/oracle/version_error_oracle.cpp): a missing
// file 2, a file in a missing folder 3, a folder or a file that cannot be
// read 5, any other file that is not a regular one (a FIFO, a device)
// 1812, as it holds no version resource to read.
int OpenTarget(LPCSTR fileName) noexcept {
  int fd = -1;
  try {
    fd = gpvi::module::OpenWindowsName(fileName, gpvi::kReadFlags);
  } catch (...) {
    // Finding the file allocates; a failed allocation is a file not found.
    errno = ENOENT;
  }
  if (fd < 0) {
    SetLastError(gpvi::LastErrorOfOpen(errno, ERROR_RESOURCE_DATA_NOT_FOUND, fileName, "\\/",
                                       WindowsFolderExists));
  }
  return fd;
}

// One walk of the file: its version block in the language the user reads,
// or nothing when it is no regular file, no image or has no block. The view
// lives as long as `source`.
std::optional<gpvi::ByteView> WalkToBlock(FileSource& source) {
  const auto block = gpvi::version::LocateVersionBlock(source, gpvi::version::InterfaceLanguage);
  if (!block) return std::nullopt;
  return source.Read(block->offset, block->length);
}

// The caller's block filled from `raw`. Windows copies what fits of a block
// into any buffer; here a buffer without room for a node header is refused.
BOOL LayOut(gpvi::ByteView raw, std::span<std::uint8_t> destination) noexcept {
  if (!gpvi::version::BuildQueryBlock(raw, destination)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Drops the hand-over when the data call returns, taken or not.
struct ForgetOnReturn {
  ForgetOnReturn() = default;
  ForgetOnReturn(const ForgetOnReturn&) = delete;
  ForgetOnReturn& operator=(const ForgetOnReturn&) = delete;
  ~ForgetOnReturn() { gpvi::version::ForgetHandedOver(); }
};

// The walks below read through FileSource's windows, the largest part of a
// query's stack (which is the host's), so each has a frame of its own that
// is never under the frames that find and open the file.

// The size call's walk of the open file `fd`: the block handed to the data
// call, and the room it needs laid out; 0 when there is none.
[[gnu::noinline]] DWORD HandOverBlock(int fd, LPCSTR fileName) noexcept {
  FileSource source(fd);
  const auto raw = WalkToBlock(source);
  if (!raw) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  gpvi::version::HandOver(fileName, *raw);
  SetLastError(ERROR_SUCCESS);
  // Texts converted, at most 64 KiB of raw data: well inside a DWORD.
  const auto rawSize = static_cast<std::uint32_t>(raw->size());
  return static_cast<DWORD>(gpvi::version::QueryBlockBytes(rawSize));
}

// The data call's own walk of the open file `fd`, the block laid out.
[[gnu::noinline]] BOOL LayOutBlock(int fd, std::span<std::uint8_t> destination) noexcept {
  FileSource source(fd);
  const auto raw = WalkToBlock(source);
  if (!raw) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  return LayOut(*raw, destination);
}

DWORD SizeOfVersionInfo(LPCSTR fileName, LPDWORD handle) noexcept {
  if (handle != nullptr) *handle = 0;
  gpvi::version::ForgetHandedOver();
  if (fileName == nullptr) return 0;
  const RegularFile file(RegularFile::Adopt{OpenTarget(fileName)});
  if (file.fd() < 0) return 0;
  return HandOverBlock(file.fd(), fileName);
}

// A data call that does not follow its size call reads the file as it is
// now. A caller that gives less than the size gets the block cut to fit
// (the copy says so), and nothing is ever written past `length`.
BOOL FillVersionInfo(LPCSTR fileName, DWORD length, LPVOID data) noexcept {
  const ForgetOnReturn forget;
  if (fileName == nullptr || data == nullptr) return FALSE;
  const std::span<std::uint8_t> destination(static_cast<std::uint8_t*>(data), length);
  if (const auto kept = gpvi::version::HandedOver(fileName)) return LayOut(*kept, destination);
  const RegularFile file(RegularFile::Adopt{OpenTarget(fileName)});
  if (file.fd() < 0) return FALSE;
  return LayOutBlock(file.fd(), destination);
}

// Tells the call and the last error it left; out of line, so that the
// functions' own way out stays a plain return.
[[gnu::noinline, gnu::cold]] void TellCall(std::string_view function, LPCSTR fileName,
                                           bool succeeded) noexcept {
  gpvi::trace::Report([&](auto& o) {
    o.FunctionCalled(function, fileName != nullptr ? fileName : "", succeeded, GetLastError());
  });
}

// Tells a query and its answer. A text is told whole: the length the call
// reports is the stored one, which counts UTF-16 units, fewer than the
// UTF-8 bytes of a text beyond ASCII.
[[gnu::noinline, gnu::cold]] void TellQuery(LPCVOID block, LPCSTR subBlock,
                                            const std::optional<gpvi::version::Answer>& answer) {
  std::uint32_t length = answer ? answer->length : 0U;
  if (answer && gpvi::IsStringFileInfoPath(subBlock)) {
    length = static_cast<std::uint32_t>(
        std::strlen(reinterpret_cast<const char*>(answer->pointer)) + 1);
  }
  gpvi::trace::Tell<&gpvi::trace::Road::ValueQueried>(block, subBlock, answer.has_value(),
                                                      answer ? answer->pointer : nullptr, length);
}

template <typename Result>
Result Told(std::string_view function, LPCSTR fileName, Result result) noexcept {
  if (gpvi::trace::Recording()) [[unlikely]] {
    TellCall(function, fileName, result != 0);
  }
  return result;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) noexcept {
  return Told("GetFileVersionInfoSizeA", fileName, SizeOfVersionInfo(fileName, handle));
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD /*handle*/, DWORD length,
                         LPVOID data) noexcept {
  return Told("GetFileVersionInfoA", fileName, FillVersionInfo(fileName, length, data));
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                    PUINT length) noexcept {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
    return FALSE;
  }
  // The 8-bit texts go into the block's own room, as on Windows.
  auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(block));
  const auto answer = gpvi::version::QueryValue(bytes, subBlock);
  if (gpvi::trace::Recording()) [[unlikely]] {
    TellQuery(block, subBlock, answer);
  }
  if (!answer) return FALSE;
  *buffer = const_cast<std::uint8_t*>(answer->pointer);
  *length = answer->length;
  return TRUE;
}
