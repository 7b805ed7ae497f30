// SPDX-License-Identifier: MIT
// The user a fuzz input is read for: its first byte picks the locale, and
// so the ANSI code page Wine reads Win.ini texts and names in (0 is C, a
// U.S. English user's 1252; then one locale of every other code page).
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

namespace gpvi::fuzz {

inline constexpr std::array kLocales = {
    "C",           "ru_RU.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8", "ko_KR.UTF-8",
    "zh_TW.UTF-8", "pl_PL.UTF-8", "el_GR.UTF-8", "tr_TR.UTF-8", "he_IL.UTF-8",
    "ar_EG.UTF-8", "lt_LT.UTF-8", "vi_VN.UTF-8", "th_TH.UTF-8", "hi_IN.UTF-8",
};

// Sets LC_ALL, which the code page is taken from at each call.
inline void UseLocale(std::uint8_t pick) {
  if (setenv("LC_ALL", kLocales[pick % kLocales.size()], 1) != 0) std::abort();
}

}  // namespace gpvi::fuzz
