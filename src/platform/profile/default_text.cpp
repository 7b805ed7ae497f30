#include "platform/profile/default_text.h"

#include <algorithm>
#include <string_view>

namespace gpvi::profile {

std::size_t CopyDefaultText(const char* text, std::span<char> out) {
  if (out.empty()) return 0;
  std::string_view value = text == nullptr ? std::string_view() : text;
  // Only spaces, not tabs, and only at the end: what Windows documents and
  // Wine measures. (Wine keeps one space of an all-space default; Windows
  // documents dropping every trailing blank, which we follow.)
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // The default goes through the same quote rule as a value from the file.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  const std::size_t count = std::min(value.size(), out.size() - 1);
  std::copy_n(value.data(), count, out.data());
  out[count] = '\0';
  return count;
}

}  // namespace gpvi::profile
