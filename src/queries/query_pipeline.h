// SPDX-License-Identifier: MIT
// The steps every query shares: locate the target through Win.ini, load its
// version data, extract the item, choose the text to return.
#pragma once

#include "queries/export_catalogue.h"
#include "reader/file_version_reader.h"
#include "settings/install_settings.h"

namespace gpvi {

// One export's result buffers, static storage for the library's life.
struct QueryBuffers {
  char value[AnsiRoom(kValueCapacity)];
  char path[AnsiRoom(kValueCapacity)];
  char info[AnsiRoom(kReadCapacity)];
};

// Runs the query `entry` describes on `buffers`, the install path query
// into `buffers.info`, and returns its answer: a buffer or a fixed text,
// never null (PasteFunc, which is no query, gets the empty text). The
// exports and panoinfo --explain run every query through here.
const char* RunQuery(const ExportEntry& entry, QueryBuffers& buffers) noexcept;

}  // namespace gpvi
