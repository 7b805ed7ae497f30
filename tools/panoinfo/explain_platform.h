// SPDX-License-Identifier: MIT
// What --explain asks of the system beside the query's road: the closest
// names a folder holds, where the user's language comes from, and on
// Windows what the real profile functions can say about Win.ini.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace.h"

namespace gpvi::panoinfo {

// Up to three entries of `directory` closest to `component` (letter case
// ignored), the closest first; empty when it holds none close enough.
std::vector<std::string> ClosestEntries(std::string_view directory, std::string_view component);

// Where the language the version resource was chosen for comes from.
std::string UserLanguageSource();

// Whether the program file `name` holds a version resource, asked of the
// system's resource functions (Windows: told apart from one the version
// functions cannot read); nothing on Linux, where the walk of the file
// tells it.
std::optional<bool> HoldsVersionResource(const std::string& name);

// Windows: writes into `road` what the real profile functions say about
// `key` of the install section, as the Linux stand-in writes its own read.
// Linux: nothing, the stand-in writes it.
void TellSystemProfileRead(trace::Road& road, const char* key);

}  // namespace gpvi::panoinfo
