// SPDX-License-Identifier: MIT
// One table of PasteFunc names, run against the Linux library and the
// Windows DLL: whether each is a whole query name, letter case aside.
#pragma once

#include <array>

#include "support/scenarios.h"

namespace gpvi::test {

struct PasteCase {
  const char* name;
  bool matches;
  Platforms where = Platforms::Both;
};

inline constexpr std::array kPasteCases = {
    PasteCase{"TQGetPanoInstallPath", true},
    PasteCase{"tqgetpanocompanyname", true},
    PasteCase{"TQGETPANOCOMPANYNAME", true},
    PasteCase{"TqGetForgeOriginalFileName", true},
    PasteCase{"TQGetForgeK3AboutVersion", true},
    PasteCase{"TQGetPanoComments", true},
    PasteCase{"TQGetPanoInstallPath ", false},
    PasteCase{" TQGetPanoInstallPath", false},
    PasteCase{"TQGetPano-Comments", false},
    PasteCase{"CompanyName", false},
    PasteCase{"PasteFunc", false},
    PasteCase{"", false},
    PasteCase{"TQGetPanoInstallPath();", false},
    PasteCase{"TQGetPano", false},
    PasteCase{"TQGetPanoK3AboutVersion", false},
    PasteCase{"TQGetPanoComments\x01", false},
    // Windows compares in the user's locale, where the soft hyphen of the
    // ANSI code page weighs nothing: the name matches and is copied with it.
    // Here only ASCII letter case is ignored.
    PasteCase{"TQGetPanoComments\xAD", true, Platforms::WindowsOnly},
    PasteCase{"TQGetPanoComments\xAD", false, Platforms::LinuxOnly},
};

}  // namespace gpvi::test
