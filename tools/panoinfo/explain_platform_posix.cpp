// SPDX-License-Identifier: MIT
#include <dirent.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "explain_platform.h"
#include "platform/text/ascii_case.h"
#include "platform/version/interface_language.h"

namespace gpvi::panoinfo {
namespace {

// Edits (insert, delete, replace) between two names, letter case ignored.
std::size_t Distance(std::string_view a, std::string_view b) {
  // After pass i, row[j] is the number of edits between the first i characters of `a` and the
  // first j of `b`. The row starts at 0, 1, 2, ... because reaching j characters from none takes j
  // inserts.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, since the next column needs the previous pass's value as its
      // diagonal.
      const std::size_t above = row[j];
      const std::size_t replace =
          diagonal + (FoldAsciiCase(a[i - 1]) == FoldAsciiCase(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, replace});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> ClosestEntries(std::string_view directory, std::string_view component) {
  // The view need not end in a terminator, so opendir gets a copy; the pointer closes the folder
  // on every return.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(std::string(directory).c_str()),
                                                ::closedir);
  if (!dir) return {};
  // Close enough to be a slip of the hand: a third of the name, at least 2.
  const std::size_t limit = std::max<std::size_t>(2, component.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> near;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(static_cast<const char*>(entry->d_name));
    if (name == "." || name == "..") continue;
    // A component of 12 characters allows 4 edits; one of 5 allows 2, as 5 / 3 is only 1.
    const std::size_t distance = Distance(name, component);
    if (distance <= limit) near.emplace_back(distance, std::string(name));
  }
  // Pairs order by distance, then by name, so ties don't depend on readdir's order.
  std::sort(near.begin(), near.end());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < near.size() && i < 3; ++i) names.push_back(near[i].second);
  return names;
}

std::string UserLanguageSource() {
  if (const auto locale = version::InterfaceLocale()) {
    return "from " + std::string(locale->variable) + "=" + std::string(locale->value);
  }
  std::string text = "U.S. English: none of ";
  const auto& names = version::kLocaleVariables;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names read "A, B and C": only the last gets " and ".
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text + " is set";
}

// nullopt means not asked; false would deny the resource.
std::optional<bool> HoldsVersionResource(const std::string& /*name*/) { return std::nullopt; }

void TellSystemProfileRead(trace::Road& /*road*/, const char* /*key*/) {}

}  // namespace gpvi::panoinfo
