// Turns a Windows file name into the Linux path of the file it denotes.
//
// '\' and '/' both separate components and runs of them collapse. "X:\..."
// lives under <prefix>/dosdevices/x:, a name with a leading separator under
// the Linux root, any other name under the current directory. "." and ".."
// are applied to the text before any file is looked at, as Windows forms a
// full path; ".." never climbs above the root or the drive. Each remaining
// component is taken as written when such an entry exists, otherwise the
// entry of its directory that equals it without regard to ASCII letter case
// (the first in byte order when there are several).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gpvi::module {

// What a name is resolved against. An absent member makes the names that
// need it unresolvable.
struct NameContext {
  std::optional<std::string> winePrefix;        // for drive-letter names
  std::optional<std::string> currentDirectory;  // for relative names
};

// The context of this process: $WINEPREFIX (unset or empty: $HOME/.wine)
// and the current directory.
NameContext ProcessNameContext();

// The path of the existing file or directory that `name` denotes, or nothing
// when a component is missing, the name is empty or holds a NUL byte, or the
// path would exceed what Linux accepts as one path.
std::optional<std::string> ResolveWindowsName(std::string_view name,
                                              const NameContext& context);

// The Linux path `name` maps to when every component is taken as written,
// without looking at any file; nothing when the name is unresolvable.
std::optional<std::string> MapWindowsName(std::string_view name,
                                          const NameContext& context);

// Opens the file `name` denotes, in this process's context, with open(2)
// `flags`: the path as written first, and only when an entry on the way is
// missing the search without regard to case. The descriptor, or -1 with
// errno set (ENOENT when no such file is found).
int OpenWindowsName(std::string_view name, int flags);

// The same, in ProcessNameContext().
std::optional<std::string> ResolveWindowsName(std::string_view name);

}  // namespace gpvi::module
