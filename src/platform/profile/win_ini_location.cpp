#include "platform/profile/win_ini_location.h"

#include <cstring>
#include <string_view>

#include "platform/wine_prefix.h"

namespace gpvi::profile {

namespace {

// Appends `part` to the text in `path` of length `used`; false when the
// result and its terminator would not fit.
bool Append(std::span<char> path, std::size_t& used, std::string_view part) {
  if (part.size() >= path.size() - used) return false;
  std::memcpy(path.data() + used, part.data(), part.size());
  used += part.size();
  path[used] = '\0';
  return true;
}

}  // namespace

bool WinIniPath(std::span<char> path) {
  if (path.empty()) return false;
  std::size_t used = 0;
  path[0] = '\0';
  if (const auto named = EnvironmentText("WININI"); !named.empty()) {
    return Append(path, used, named);
  }
  const auto prefix = FindWinePrefix();
  if (!prefix || !Append(path, used, prefix->directory) ||
      !Append(path, used, prefix->below)) {
    return false;
  }
  return Append(path, used, "/drive_c/windows/win.ini");
}

}  // namespace gpvi::profile
