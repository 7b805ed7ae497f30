// SPDX-License-Identifier: MIT
// The UTF-16LE texts of version blocks, as the 8-bit functions deliver them
// here: in UTF-8, the 8-bit code page on Linux.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/checked_cursor.h"

namespace gpvi::version {

// Converts the units of `text` up to its first NUL (or its end) into `out`
// and terminates it there. Unpaired surrogates become U+FFFD. Nothing when
// it does not fit; then `out` may hold a partial text.
std::optional<std::size_t> Utf16ToUtf8(ByteView text, std::span<std::uint8_t> out);

// Whether the UTF-16 key (up to its first NUL or end) spells `name` in
// UTF-8, ignoring the case of ASCII letters as the version functions do:
// the key's length in bytes, without its NUL, when it does.
std::optional<std::size_t> MatchKey(ByteView key, std::string_view name);

}  // namespace gpvi::version
