// SPDX-License-Identifier: MIT
// Linux: how long the UTF-8 texts here are in the ANSI code page Windows
// programs of this user run in, and where Windows' byte limits cut them.
// Built on the code page layer (ansi_code_page.h); bounded_text.h's
// AnsiLength and WholeCharactersWithin ask it for the user's code page.
#pragma once

#include <cstddef>
#include <string_view>

namespace gpvi {

// The length of the longest start of the UTF-8 `text`, whole characters
// only, whose form in `codePage` takes at most `ansiBytes` bytes. A byte
// that begins no well-formed sequence is a character of one byte; a
// sequence that the end of `text` cuts short is not taken.
std::size_t Utf8Within(unsigned codePage, std::string_view text, std::size_t ansiBytes) noexcept;

// The same for `text` in `codePage` itself: the longest start of at most
// `bytes` bytes that does not end in a lead byte without its trail.
std::size_t CodePageWithin(unsigned codePage, std::string_view text, std::size_t bytes) noexcept;

}  // namespace gpvi
