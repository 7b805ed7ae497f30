// Looks one value up in Win.ini text, from memory or from an open file, as
// GetProfileStringA reads it. No file name, no default text: those belong to
// the caller (get_profile_string.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/checked_cursor.h"

namespace gpvi::profile {

// The value of `key` in the first section named `section` (both trimmed
// here, matched without regard to ASCII case), copied into `out`: at most
// out.size() - 1 bytes and a terminator, and nothing past them. Returns the
// bytes copied, or nothing when there is no value (no such section or key,
// or a key line without '='), in which case `out` is untouched. An empty
// `out` receives nothing but the answer still tells found from missing.
//
// `pieceSize` feeds the text in pieces of that many bytes (0: all at once),
// as a file arrives, so that tests and fuzzers reach every piece boundary.
std::optional<std::size_t> ReadValue(ByteView text, std::string_view section,
                                     std::string_view key, std::span<char> out,
                                     std::size_t pieceSize = 0);

// The same over an open file, read from its start in bounded chunks with
// pread (the file offset is left alone), up to `size` bytes (what fstat
// reported; a file that is shorter by now simply ends sooner), so that the
// end costs no extra read. A read error is no value.
std::optional<std::size_t> ReadValueFromFile(int fd, std::uint64_t size,
                                             std::string_view section,
                                             std::string_view key,
                                             std::span<char> out);

}  // namespace gpvi::profile
