// SPDX-License-Identifier: MIT
// The cases: each export a host calls, as it calls it (through dlsym of the
// loaded library), on each program file and Win.ini; beside them the floor
// and LIEF on the same files. One table drives the benchmark, the system-call
// count mode and the summary.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.h"
#include "floor.h"

namespace gpvi::bench {

struct Case {
  std::string name;  // Kind/file/ini, as the tables print it
  std::string kind;  // Floor, String, Numeric, About, InstallPath, PasteHit, PasteMiss, LIEF
  bool needsLief = false;
  std::function<const char*()> call;  // one query; returns its text
  std::string expected;               // what `call` must return
  bool anyAnswer = false;  // any text but a failure text will do (Wine's module)
  // The floor over the same files, to set the case's ratio against.
  std::function<std::unique_ptr<Floor>()> makeFloor;
  std::string iniPath;  // set as WININI before the calls; empty: not read
  std::string winePrefix;  // set as WINEPREFIX before the calls; empty: unset
  std::string locale;      // set as LC_ALL before the calls; empty: unset
  std::uint64_t iniBytesBeforeSection = 0;
};

std::vector<Case> MakeCases(const Fixtures& fixtures);

// "Kind/file/ini" for a case on a program file and a Win.ini, "Kind/file"
// for one that reads no Win.ini.
std::string CaseName(std::string_view kind, FileKind file, std::size_t iniLines);
std::string CaseName(std::string_view kind, FileKind file);

}  // namespace gpvi::bench
