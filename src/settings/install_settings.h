// SPDX-License-Identifier: MIT
// Where the product family is installed, and the fallback text, from the
// "Quorvel Install" section of Win.ini. Read only, afresh on every call.
#pragma once

#include <cstddef>
#include <span>

#include "platform/text/bounded_text.h"

namespace gpvi {

// Bytes every profile read may fill, terminator included, counted as
// Windows counts them; a buffer for one holds AnsiRoom(kReadCapacity).
inline constexpr std::size_t kReadCapacity = 131;

inline constexpr char kInstallSection[] = "Quorvel Install";
inline constexpr char kInstallDirectoryKey[] = "InstallDirectory";
inline constexpr char kInfoFallbackKey[] = "PNInfoString";
inline constexpr char kMissingSettingText[] = "FAILURE";

// The install directory, or `defaultText` when Win.ini names none.
// `destination` holds at least AnsiRoom(kReadCapacity) bytes.
void ReadInstallDirectory(const char* defaultText, std::span<char> destination);

// The install directory (or "FAILURE") directly followed by `targetFileName`.
void ComposeTargetPath(const char* targetFileName, std::span<char> pathBuffer);

// The info fallback, or "FAILURE" when Win.ini holds none.
void ReadInfoFallback(std::span<char> destination);

}  // namespace gpvi
