// SPDX-License-Identifier: MIT
// Turns a Windows file name into the Linux path of the file it denotes, as
// Wine turns it (every rule was measured against Wine's own functions with
// tests/paths/oracle/compare-paths.sh).
//
// The name's bytes are UTF-8 when they are well-formed UTF-8, else in the
// user's ANSI code page (a Win.ini that a Windows program wrote), decoded
// whole before anything else, so that the trail byte 0x5C of a double-byte
// character is no separator. Then, as Windows
// forms a full path: '\' and '/' both separate components and runs of them
// collapse; "." and ".." act on the text before any file is looked at, and
// ".." never climbs above a drive's root or a share; a component followed by
// a separator loses one trailing dot, the last component all its trailing
// dots and spaces. Where the components hang from:
//   X:\...                   <prefix>/dosdevices/x:
//   \\server\share\...       <prefix>/dosdevices/unc/server/share
//   \\.\X:\..., \\.\UNC\...  the same, normalised alike
//   \\?\X:\..., \\?\UNC\...  the same, taken as written: only '\'
//   \??\X:\...               separates; an empty, "." or ".."
//                            component names nothing
//   /...                     the Unix root, when the folder holding the last
//                            component exists there; else as \...
//   \...                     the root of the current drive
//   X:name                   the current folder when it lies on X, else X:\ itself
//   name                     the current folder
// The current drive is the drive whose dosdevices entry is the nearest
// ancestor of the current folder; with none (Wine's Z:, the Unix root by
// default) the Unix root. A name that ends in a separator denotes a
// directory. Each remaining component is taken as written when such an
// entry exists, otherwise the entry of its directory that equals it without
// regard to letter case as Windows ignores it, past ASCII too
// (platform/text/unicode_case.h; the first in byte order when there are
// several).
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
// with no directory searched (a name beginning with '/' read as a Unix path;
// the current drive is still looked up for "\..." and "X:name"), ending in
// '/' when the name denotes a directory; nothing when the name is
// unresolvable.
std::optional<std::string> MapWindowsName(std::string_view name,
                                          const NameContext& context);

// Opens the file `name` denotes, in this process's context, with open(2)
// `flags`: the path as written first, and only when an entry on the way is
// missing the search without regard to case. A drive-letter name and a '/'
// name are mapped without allocating and without reading the current
// directory, so that their open is the only system call when it succeeds;
// the current directory is read only for a name that hangs from it
// ("name", "X:name", "\name", or a '/' name that is no Unix path). The
// descriptor, or -1 with errno set (ENOENT when no such file is found).
int OpenWindowsName(std::string_view name, int flags);

// The same, in ProcessNameContext().
std::optional<std::string> ResolveWindowsName(std::string_view name);

}  // namespace gpvi::module
