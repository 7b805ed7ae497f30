// The program files of the family, appended to the install directory exactly
// as they stand, leading backslash included.
#pragma once

namespace gpvi {

inline constexpr char kPanoFile[] = "\\Pano.exe";
inline constexpr char kQuorvelFile[] = "\\quorvel.exe";
// One export asks for the capitalised form; Windows file names ignore case.
inline constexpr char kQuorvelCapitalFile[] = "\\Quorvel.exe";
inline constexpr char kForgeFile[] = "\\fg.exe";

}  // namespace gpvi
