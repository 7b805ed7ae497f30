// SPDX-License-Identifier: MIT
// The exit codes of panoinfo, one per kind of outcome, so that scripts can
// tell a typo from a broken install, and either from a product that is not
// installed. --help lists them.
#pragma once

namespace gpvi::panoinfo {

enum ExitCode : int {
  kExitOk = 0,
  kExitNoPasteMatch = 1,   // --paste: the library matched the name to nothing
  kExitUsage = 2,          // unknown option, missing argument
  kExitUnknownQuery = 3,   // a name or ordinal that is no query
  kExitLibraryLoad = 4,    // the library could not be loaded
  kExitMissingExport = 5,  // the library lacks an export that was asked for
  kExitOutput = 6,         // writing to standard output failed
  kExitNoWinIniEntry = 7,  // a query answered "No Win.ini entry found"
};

}  // namespace gpvi::panoinfo
