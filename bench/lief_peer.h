// SPDX-License-Identifier: MIT
// The peer: LIEF's extraction of one string of the version resource, as a
// tool built on a general PE library would do it (parse the file, walk to
// the string table, read the key).
#pragma once

#include <string>

namespace gpvi::bench {

// False when the benchmark was built without LIEF.
bool LiefAvailable();

// The value of `key` in the first string table, UTF-8; empty when the file
// has none or LIEF fails.
std::string LiefVersionString(const std::string& path, const std::u16string& key);

}  // namespace gpvi::bench
