// Copies of 8-bit texts into fixed buffers that never run past the buffer and
// never split a character of the 8-bit code page. Built on both platforms:
// the reader and the settings use them over the real API on Windows too.
#pragma once

#include <cstddef>
#include <span>

namespace gpvi {

// The length of `source` cut so that it fits `capacity` bytes with its
// terminator; in a UTF-8 code page the cut moves back to a character start.
std::size_t FittingLength(const char* source, std::size_t capacity);

// Copies `source` into `destination`, cut to fit, always terminated.
void CopyFitting(std::span<char> destination, const char* source);

// Appends `source` at the terminator of the text in `destination`, cut so
// that the whole text still fits, always terminated.
void AppendFitting(std::span<char> destination, const char* source);

}  // namespace gpvi
