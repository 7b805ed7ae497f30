/*
 * Formats version answers into the caller's buffers from a reader whose Load has already
 * succeeded, since the fixed record is uninitialised before that.
 */
#include "queries/version_kinds.h"

#include <cstdio>

#include "reader/bounded_text.h"

namespace gpvi {
namespace {

constexpr unsigned HighWord(DWORD value) { return value >> 16U; }
constexpr unsigned LowWord(DWORD value) { return value & 0xFFFFU; }

}  // namespace

// High word first: MS 0x00070004 and LS 0x000204A3 give "7.4.2.1187".
void ExtractNumericVersion(const FileVersionReader& reader, std::span<char> value) noexcept {
  // At most 23 characters: it always fits the value buffer.
  (void)std::snprintf(value.data(), value.size(), "%u.%u.%u.%u", HighWord(reader.dwFileVersionMS),
                LowWord(reader.dwFileVersionMS), HighWord(reader.dwFileVersionLS),
                LowWord(reader.dwFileVersionLS));
}

void ExtractAboutVersion(const FileVersionReader& reader, std::span<char> value,
                         std::span<char> secondValue) noexcept {
  // QueryString leaves its destination untouched when the key is missing, so both buffers must
  // arrive holding terminated text, normally empty.
  reader.QueryString("ProductVersion", value);
  reader.QueryString("FileVersion", secondValue);
  AppendFitting(value, secondValue.data());
}

}  // namespace gpvi
