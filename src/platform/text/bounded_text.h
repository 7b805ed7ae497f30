// SPDX-License-Identifier: MIT
// Copies of 8-bit texts into fixed buffers that never run past the buffer and
// never split a character. Built on both platforms: the reader and the
// settings use them over the real API on Windows too.
//
// The limits are Windows': a buffer Windows' 8-bit functions fill with at
// most N bytes of the ANSI code page (N - 1 and a terminator) holds, here,
// the same characters, whatever room their 8-bit form takes here. On
// Windows that is N bytes. On Linux the 8-bit texts are UTF-8, up to three
// bytes for each byte of a text in any ANSI code page, so such a buffer is
// AnsiRoom(N) bytes, and a text Windows gives whole comes back whole, one
// Windows cuts comes back cut at the same character.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace gpvi {

#if defined(_WIN32)
inline constexpr std::size_t kRoomPerAnsiByte = 1;
#else
inline constexpr std::size_t kRoomPerAnsiByte = 3;
#endif

// The bytes of a buffer that holds what Windows fits in `capacity` bytes.
constexpr std::size_t AnsiRoom(std::size_t capacity) {
  return capacity == 0 ? 0 : kRoomPerAnsiByte * (capacity - 1) + 1;
}

// The largest capacity whose room a buffer of `room` bytes has.
constexpr std::size_t AnsiCapacity(std::size_t room) {
  return (room + kRoomPerAnsiByte - 1) / kRoomPerAnsiByte;
}

static_assert(AnsiCapacity(AnsiRoom(260)) == 260 && AnsiCapacity(AnsiRoom(1)) == 1 &&
              AnsiCapacity(AnsiRoom(131) - 1) == 130);

// The bytes of `text`, an 8-bit text of this platform, that Windows' form
// of it in the ANSI code page of this user takes.
std::size_t AnsiLength(std::string_view text) noexcept;

// The length of the longest start of `text`, whole characters only, whose
// form in the ANSI code page takes at most `ansiBytes` bytes.
std::size_t WholeCharactersWithin(std::string_view text, std::size_t ansiBytes) noexcept;

// The length of `source` cut so that it fits a buffer of `room` bytes with
// its terminator, as Windows cuts it for AnsiCapacity(room) bytes.
std::size_t FittingLength(const char* source, std::size_t room);

// Copies `source` into `destination`, cut to fit, always terminated.
void CopyFitting(std::span<char> destination, const char* source);

// Appends `source` at the terminator of the text in `destination`, cut so
// that the whole text still fits, always terminated.
void AppendFitting(std::span<char> destination, const char* source);

}  // namespace gpvi
