// SPDX-License-Identifier: MIT
// Where Windows programs run under Wine keep their files (drive C:, the
// drive letters, Win.ini): $WINEPREFIX when it is set and not empty, else
// $HOME/.wine.
#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>

namespace gpvi {

// Given in two parts for the caller to join, so that finding it allocates
// nothing.
struct WinePrefix {
  std::string_view directory;  // $WINEPREFIX, or $HOME
  std::string_view below;      // "", or "/.wine" below $HOME
};

// The text of an environment variable; empty when it is unset.
inline std::string_view EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Nothing when neither variable is set and not empty.
inline std::optional<WinePrefix> FindWinePrefix() {
  if (const auto prefix = EnvironmentText("WINEPREFIX"); !prefix.empty()) {
    return WinePrefix{prefix, ""};
  }
  if (const auto home = EnvironmentText("HOME"); !home.empty()) {
    return WinePrefix{home, "/.wine"};
  }
  return std::nullopt;
}

}  // namespace gpvi
