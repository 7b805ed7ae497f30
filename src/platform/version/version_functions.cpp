// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA over PE
// files read as data. Each call opens and reads the file afresh: a program
// replaced between calls is seen at once.
#include <optional>
#include <span>

#include "platform/regular_file.h"
#include "platform/version/byte_source.h"
#include "platform/version/interface_language.h"
#include "platform/version/pe_locator.h"
#include "platform/version/query_block.h"
#include "platform/win32_functions.h"

namespace {

using gpvi::version::FileSource;

// The file's bytes, when it is a regular file.
std::optional<FileSource> SourceOf(const gpvi::RegularFile& file) {
  const auto size = file.size();
  if (!size) return std::nullopt;
  return std::optional<FileSource>(std::in_place, file.fd(), *size);
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) noexcept {
  if (handle != nullptr) *handle = 0;
  if (fileName == nullptr) return 0;
  const gpvi::RegularFile file(fileName);
  auto source = SourceOf(file);
  if (!source) return 0;
  const auto block = gpvi::version::LocateVersionBlock(*source, gpvi::version::InterfaceLanguage());
  if (!block) return 0;
  // Room for the largest block there can be (wLength is 16 bits), not just
  // this one: a program replaced between this call and the data call then
  // still fits whole, so no answer is ever cut short.
  return static_cast<DWORD>(gpvi::version::QueryBlockBytes(gpvi::version::kLargestBlock));
}

// A file that changed since the size call is read as it is now. The size
// asked for holds any block; a caller that gives less gets the block cut to
// fit (the copy says so), and nothing is ever written past `length`.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD /*handle*/, DWORD length,
                         LPVOID data) noexcept {
  if (fileName == nullptr || data == nullptr) return FALSE;
  const gpvi::RegularFile file(fileName);
  auto source = SourceOf(file);
  if (!source) return FALSE;
  const auto block = gpvi::version::LocateVersionBlock(*source, gpvi::version::InterfaceLanguage());
  if (!block) return FALSE;
  const auto raw = source->Read(block->offset, block->length);
  if (!raw) return FALSE;
  const std::span<std::uint8_t> destination(static_cast<std::uint8_t*>(data), length);
  return gpvi::version::BuildQueryBlock(*raw, destination) ? TRUE : FALSE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                    PUINT length) noexcept {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
    return FALSE;
  }
  // The 8-bit texts go into the block's own room, as on Windows.
  auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(block));  // NOLINT
  const auto answer = gpvi::version::QueryValue(bytes, subBlock);
  if (!answer) return FALSE;
  *buffer = const_cast<std::uint8_t*>(answer->pointer);  // NOLINT
  *length = answer->length;
  return TRUE;
}
