// Where the Win.ini of this user lies, and opening it without ever
// blocking or reading something that is not a plain file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gpvi::profile {

// Writes the path, terminated, into `path`: $WININI when set and not empty;
// else $WINEPREFIX/drive_c/windows/win.ini, with WINEPREFIX (when unset or
// empty) $HOME/.wine, where Windows programs run under Wine keep it. False
// when there is no such path (no HOME) or it does not fit.
bool WinIniPath(std::span<char> path);

struct OpenFile {
  int fd = -1;
  std::uint64_t size = 0;
};

// Win.ini open for reading, with its size; fd -1 when it is missing,
// unreadable or not a regular file (a directory, FIFO or device reads as a
// file without sections).
OpenFile OpenWinIni();

}  // namespace gpvi::profile
