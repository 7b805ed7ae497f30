// The steps every version query shares: locate the target through Win.ini,
// load its version data, extract the item, choose the text to return.
#pragma once

#include <span>

#include "queries/export_catalogue.h"
#include "reader/file_version_reader.h"
#include "settings/install_settings.h"

namespace gpvi {

// One export's result buffers, static storage for the library's life.
struct QueryBuffers {
  char value[kValueCapacity];
  char path[kValueCapacity];
  char info[kReadCapacity];
};

// The kinds whose answer comes from a program file's version resource.
constexpr bool ReadsVersionResource(ExportKind kind) {
  return kind == ExportKind::StringField || kind == ExportKind::Numeric ||
         kind == ExportKind::AboutVersion;
}

// The install directory query into `installPath`: Win.ini's text, or "No
// Win.ini entry found".
const char* RunInstallPathQuery(std::span<char, kReadCapacity> installPath) noexcept;

// Runs the query that `entry` (of kind `kKind`) describes on `buffers` and
// returns the value buffer, the info buffer or a fixed text; never null.
template <ExportKind kKind>
  requires(ReadsVersionResource(kKind))
const char* RunVersionQuery(const ExportEntry& entry, QueryBuffers& buffers) noexcept;

}  // namespace gpvi
