// Where the Win.ini of this user lies.
#pragma once

#include <cstddef>
#include <span>

namespace gpvi::profile {

// Writes the path, terminated, into `path`: $WININI when set and not empty;
// else $WINEPREFIX/drive_c/windows/win.ini, with WINEPREFIX (when unset or
// empty) $HOME/.wine, where Windows programs run under Wine keep it. False
// when there is no such path (no HOME) or it does not fit.
bool WinIniPath(std::span<char> path);

}  // namespace gpvi::profile
