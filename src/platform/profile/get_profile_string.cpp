// GetProfileStringA over the Win.ini file: read afresh on every call (no
// cache, so a rewrite is seen at once, even within the same second and at
// the same size), never written.
#include <climits>
#include <optional>
#include <span>
#include <string_view>

#include "platform/profile/default_text.h"
#include "platform/profile/profile_reader.h"
#include "platform/profile/win_ini_location.h"
#include "platform/regular_file.h"
#include "platform/win32_functions.h"

namespace {

std::optional<std::size_t> LookUpWinIni(std::string_view section,
                                        std::string_view key,
                                        std::span<char> out) {
  char path[PATH_MAX];
  if (!gpvi::profile::WinIniPath(path)) return std::nullopt;
  // A missing, unreadable or not regular file reads as one without sections.
  const gpvi::RegularFile file(path);
  const auto size = file.size();
  if (!size) return std::nullopt;
  return gpvi::profile::ReadValueFromFile(file.fd(), *size, section, key, out);
}

}  // namespace

// A null section or key asks Windows for a list of names, which this
// library never does; here it finds nothing and gives the default text, so
// such a caller still gets a terminated text and no list.
DWORD GetProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText,
                        LPSTR returned, DWORD size) noexcept {
  if (returned == nullptr || size == 0) return 0;
  const std::span<char> out(returned, size);
  if (appName != nullptr && keyName != nullptr) {
    if (const auto found = LookUpWinIni(appName, keyName, out)) {
      return static_cast<DWORD>(*found);
    }
  }
  return static_cast<DWORD>(gpvi::profile::CopyDefaultText(defaultText, out));
}
