// The steps every version query shares: locate the target through Win.ini,
// load its version data, extract the item, choose the text to return.
#pragma once

#include "queries/export_catalogue.h"
#include "reader/file_version_reader.h"
#include "settings/install_settings.h"

namespace gpvi {

// One export's result buffers, static storage for the library's life.
struct QueryBuffers {
  char value[kValueCapacity];        // NOLINT(modernize-avoid-c-arrays)
  char path[kValueCapacity];         // NOLINT(modernize-avoid-c-arrays)
  char info[kReadCapacity];          // NOLINT(modernize-avoid-c-arrays)
};

// Runs the query that `entry` describes on `buffers` and returns the value
// buffer, the info buffer or a fixed text; never null.
const char* RunVersionQuery(const ExportEntry& entry, QueryBuffers& buffers) noexcept;

}  // namespace gpvi
