#include "platform/profile/win_ini_location.h"

#include <fcntl.h>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace gpvi::profile {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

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
  if (const auto named = Variable("WININI"); !named.empty()) {
    return Append(path, used, named);
  }
  if (const auto prefix = Variable("WINEPREFIX"); !prefix.empty()) {
    if (!Append(path, used, prefix)) return false;
  } else {
    const auto home = Variable("HOME");
    if (home.empty()) return false;
    if (!Append(path, used, home) || !Append(path, used, "/.wine")) return false;
  }
  return Append(path, used, "/drive_c/windows/win.ini");
}

OpenFile OpenWinIni() {
  char path[PATH_MAX];
  if (!WinIniPath(path)) return {};
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
  // writer. The type check then turns away FIFOs and devices such as
  // /dev/zero before a single byte is read.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(fd);
    return {};
  }
  return {fd, static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace gpvi::profile
