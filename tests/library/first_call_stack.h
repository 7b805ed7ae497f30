// SPDX-License-Identifier: MIT
// One call of an export through the loaded library, the first call on a
// fresh thread, and how much of its caller's stack it took (the stack below
// the call painted beforehand): what a host's thread needs beside its own
// frames, whatever a thread's first query sets up included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "library/loaded_library.h"
#include "queries/export_catalogue.h"
#include "support/stack_depth.h"

namespace gpvi::test {

struct FirstCall {
  bool ran = false;  // the thread could be made
  std::size_t stackBytes = 0;
  std::string answer;  // the returned text, or what PasteFunc wrote
};

// How the measurements name each kind of export.
inline const char* ExportKindLabel(ExportKind kind) {
  switch (kind) {
    case ExportKind::Paste:
      return "paste";
    case ExportKind::InstallPath:
      return "install path";
    case ExportKind::StringField:
      return "string";
    case ExportKind::Numeric:
      return "numeric";
    case ExportKind::AboutVersion:
      return "about";
  }
  return "";
}

// The thread's stack: room for the paint and far more.
inline constexpr std::size_t kRoomyThreadStack = std::size_t{512} * 1024;

// PasteFunc is asked for the call text of a query.
inline FirstCall FirstCallOnFreshThread(std::string_view exportName) {
  const LoadedLibrary& library = LoadedLibrary::Get();
  FirstCall call;
  if (exportName == "PasteFunc") {
    const PasteFunction paste = library.Paste();
    char output[64] = {};
    call.ran = RunOnThreadWith(kRoomyThreadStack, [&] {
      call.stackBytes = StackBytesOf([&] { paste("TQGetPanoCompanyName", output); });
    });
    call.answer = output;
    return call;
  }
  const QueryFunction query = library.Query(std::string(exportName));
  const char* text = nullptr;
  call.ran = RunOnThreadWith(kRoomyThreadStack,
                             [&] { call.stackBytes = StackBytesOf([&] { text = query(); }); });
  call.answer = text != nullptr ? text : "";
  return call;
}

}  // namespace gpvi::test
