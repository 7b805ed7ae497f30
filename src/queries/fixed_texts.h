// The constant answers every query shares.
#pragma once

namespace gpvi {

// The version data of the target file could not be loaded, for any reason.
inline constexpr char kNoWinIniEntry[] = "No Win.ini entry found";
// The item was empty and Win.ini gives no fallback.
inline constexpr char kEmptyText[] = "";

}  // namespace gpvi
