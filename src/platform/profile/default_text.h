// The default text, delivered as the profile functions deliver it.
#pragma once

#include <cstddef>
#include <span>

namespace gpvi::profile {

// Copies `text` (null: the empty text) into `out` as Windows does for a
// missing entry: trailing spaces dropped, then one pair of enclosing quotes,
// then cut to out.size() - 1 bytes and terminated. Returns the bytes copied;
// an empty `out` receives nothing.
std::size_t CopyDefaultText(const char* text, std::span<char> out);

}  // namespace gpvi::profile
