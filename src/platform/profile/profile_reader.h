// SPDX-License-Identifier: MIT
// Looks one value up in an open Win.ini file as GetProfileStringA reads
// it, and gives the default text as it delivers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gpvi::profile {

// Lines are read through a buffer of this many bytes of text: a line up to
// this long (without its line end) is read exactly, a longer one as its
// first kLineLimit bytes, the rest skipped up to its line end.
inline constexpr std::size_t kLineLimit = std::size_t{64} * 1024;

// A file of at most this many bytes is read whole through a buffer on the
// stack that holds its text decoded, with no allocation; a larger one
// through kLineLimit on the heap. Both read a file alike.
inline constexpr std::size_t kSmallFileLimit = 1024;

// The value of `key` in the first section named `section` (both trimmed
// here, matched without regard to ASCII case) of the regular file `fd`,
// read with pread up to its end (a short read), copied into `out` in UTF-8
// (a value of a file without a byte-order mark that is not well-formed
// UTF-8 read in the user's ANSI code page), cut as Windows cuts it for a
// buffer of `capacity` bytes: at most capacity - 1 bytes of its form in
// that code page, whole characters only, and a terminator. `out` holds
// AnsiRoom(capacity) bytes (platform/text/bounded_text.h); nothing is
// written past the terminator.
// Returns the bytes copied, or nothing when there is no value (no such
// section or key, a key line without '=', a read error), leaving `out`
// untouched. An empty `out` receives nothing; found still tells from missing.
std::optional<std::size_t> ReadValueFromFile(int fd, std::string_view section,
                                             std::string_view key, std::size_t capacity,
                                             std::span<char> out);

// Copies `text` (null: the empty text) into `out` as Windows does for a
// missing entry: trailing spaces dropped, then one pair of enclosing quotes,
// then cut as a value is for `capacity` and terminated. Returns the bytes
// copied; an empty `out` receives nothing.
std::size_t CopyDefaultText(const char* text, std::size_t capacity, std::span<char> out);

}  // namespace gpvi::profile
