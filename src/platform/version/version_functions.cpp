// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA over PE
// files read as data. The names are Windows names, found as the module
// functions find them. The size call walks the file and hands what it found
// to the data call that follows it for the same name on the same thread;
// any other data call opens and walks the file afresh.
#include <optional>
#include <span>

#include "platform/module/resolve_name.h"
#include "platform/regular_file.h"
#include "platform/version/file_source.h"
#include "platform/version/interface_language.h"
#include "platform/version/pe_locator.h"
#include "platform/version/query_block.h"
#include "platform/version/walk_handoff.h"
#include "platform/win32_functions.h"

namespace {

using gpvi::RegularFile;
using gpvi::version::FileSource;

// The descriptor of the file a Windows name denotes, or -1.
int OpenTarget(LPCSTR fileName) noexcept try {
  return gpvi::module::OpenWindowsName(fileName, RegularFile::kOpenFlags);
} catch (...) {
  // Finding the file allocates; a failed allocation is a file not found.
  return -1;
}

// One walk of the file: its version block in the language the user reads,
// or nothing when it is no regular file, no image or has no block. The view
// lives as long as `source`.
std::optional<gpvi::ByteView> WalkToBlock(FileSource& source) {
  const auto block = gpvi::version::LocateVersionBlock(source, gpvi::version::InterfaceLanguage);
  if (!block) return std::nullopt;
  return source.Read(block->offset, block->length);
}

// Drops the hand-over when the data call returns, taken or not.
struct ForgetOnReturn {
  ForgetOnReturn() = default;
  ForgetOnReturn(const ForgetOnReturn&) = delete;
  ForgetOnReturn& operator=(const ForgetOnReturn&) = delete;
  ~ForgetOnReturn() { gpvi::version::ForgetHandedOver(); }
};

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) noexcept {
  if (handle != nullptr) *handle = 0;
  gpvi::version::ForgetHandedOver();
  if (fileName == nullptr) return 0;
  const RegularFile file(RegularFile::Adopt{OpenTarget(fileName)});
  const auto size = file.size();
  if (!size) return 0;
  FileSource source(file.fd(), *size);
  const auto raw = WalkToBlock(source);
  if (!raw) return 0;
  gpvi::version::HandOver(fileName, *raw);
  // The room this block needs laid out, texts converted (at most 64 KiB of
  // raw data: well inside a DWORD).
  return static_cast<DWORD>(gpvi::version::QueryBlockBytes(static_cast<std::uint32_t>(raw->size())));
}

// A data call that does not follow its size call reads the file as it is
// now. A caller that gives less than the size gets the block cut to fit
// (the copy says so), and nothing is ever written past `length`.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD /*handle*/, DWORD length,
                         LPVOID data) noexcept {
  const ForgetOnReturn forget;
  if (fileName == nullptr || data == nullptr) return FALSE;
  const std::span<std::uint8_t> destination(static_cast<std::uint8_t*>(data), length);
  if (const auto kept = gpvi::version::HandedOver(fileName)) {
    return gpvi::version::BuildQueryBlock(*kept, destination) ? TRUE : FALSE;
  }
  const RegularFile file(RegularFile::Adopt{OpenTarget(fileName)});
  const auto size = file.size();
  if (!size) return FALSE;
  FileSource source(file.fd(), *size);
  const auto raw = WalkToBlock(source);
  if (!raw) return FALSE;
  return gpvi::version::BuildQueryBlock(*raw, destination) ? TRUE : FALSE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                    PUINT length) noexcept {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
    return FALSE;
  }
  // The 8-bit texts go into the block's own room, as on Windows.
  auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(block));
  const auto answer = gpvi::version::QueryValue(bytes, subBlock);
  if (!answer) return FALSE;
  *buffer = const_cast<std::uint8_t*>(answer->pointer);
  *length = answer->length;
  return TRUE;
}
