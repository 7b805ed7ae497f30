// SPDX-License-Identifier: MIT
#include "queries/query_pipeline.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/text/bounded_text.h"

namespace gpvi {
namespace {

constexpr unsigned HighWord(DWORD value) { return value >> 16U; }
constexpr unsigned LowWord(DWORD value) { return value & 0xFFFFU; }

// The file version of the fixed record as "a.b.c.d".
void ExtractNumericVersion(const FileVersionReader& reader, std::span<char> value) noexcept {
  // At most 23 characters: it always fits the value buffer.
  (void)std::snprintf(value.data(), value.size(), "%u.%u.%u.%u",
                      HighWord(reader.dwFileVersionMS), LowWord(reader.dwFileVersionMS),
                      HighWord(reader.dwFileVersionLS), LowWord(reader.dwFileVersionLS));
}

// "ProductVersion" followed at once by "FileVersion", cut to fit `value`.
void ExtractAboutVersion(const FileVersionReader& reader, std::span<char> value) noexcept {
  std::array<char, AnsiRoom(kValueCapacity)> fileVersion{};
  reader.QueryString("ProductVersion", value);
  reader.QueryString("FileVersion", fileVersion);
  AppendFitting(value, fileVersion.data());
}

template <ExportKind kKind>
void Extract(std::string_view versionKey, const FileVersionReader& reader,
             std::span<char> value) noexcept {
  if constexpr (kKind == ExportKind::StringField) {
    // Catalogue keys are literals, so data() is terminated.
    reader.QueryString(versionKey.data(), value);
  } else if constexpr (kKind == ExportKind::Numeric) {
    ExtractNumericVersion(reader, value);
  } else {
    static_assert(kKind == ExportKind::AboutVersion, "a version kind without its extraction");
    ExtractAboutVersion(reader, value);
  }
}

// The install directory: Win.ini's text, or "No Win.ini entry found". Each
// kind's query stays a function of its own: RunQuery only picks one.
[[gnu::noinline]] const char* RunInstallPathQuery(
    std::span<char, AnsiRoom(kReadCapacity)> installPath) noexcept {
  // Cleared first: where a double-byte character does not fit, Wine's
  // GetProfileStringA leaves the byte before its terminator unwritten,
  // which would show an earlier answer's byte there.
  std::memset(installPath.data(), 0, installPath.size());
  ReadInstallDirectory(kNoWinIniEntry, installPath);
  return installPath.data();
}

template <ExportKind kKind>
[[gnu::noinline]] const char* RunVersionQuery(const ExportEntry& entry,
                                              QueryBuffers& buffers) noexcept {
  // The whole of every buffer, every call: a host that reads past the
  // terminator of an earlier, longer answer finds zeros, not its tail.
  std::memset(buffers.value, 0, sizeof buffers.value);
  std::memset(buffers.path, 0, sizeof buffers.path);
  std::memset(buffers.info, 0, sizeof buffers.info);

  ComposeTargetPath(entry.targetFile.data(), buffers.path);

  FileVersionReader reader;
  if (!reader.Load(buffers.path)) return kNoWinIniEntry;

  Extract<kKind>(entry.versionKey, reader, buffers.value);
  if (buffers.value[0] != '\0') return buffers.value;

  ReadInfoFallback(buffers.info);
  if (std::strcmp(buffers.info, kMissingSettingText) == 0) return kEmptyText;
  return buffers.info;
}

}  // namespace

const char* RunQuery(const ExportEntry& entry, QueryBuffers& buffers) noexcept {
  switch (entry.kind) {
    case ExportKind::InstallPath:
      return RunInstallPathQuery(buffers.info);
    case ExportKind::StringField:
      return RunVersionQuery<ExportKind::StringField>(entry, buffers);
    case ExportKind::Numeric:
      return RunVersionQuery<ExportKind::Numeric>(entry, buffers);
    case ExportKind::AboutVersion:
      return RunVersionQuery<ExportKind::AboutVersion>(entry, buffers);
    case ExportKind::Paste:
      break;
  }
  return kEmptyText;
}

}  // namespace gpvi
