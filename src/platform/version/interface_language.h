// SPDX-License-Identifier: MIT
// The user's interface language as a Windows language ID, which picks among
// a file's version resources. Linux keeps it in the locale variables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gpvi::version {

inline constexpr std::uint16_t kEnglishUs = 0x0409;

// "de_AT.UTF-8@euro" -> 0x0C07; "fr" -> 0x040C; C, POSIX, empty or a
// language without a Windows ID -> en-US.
std::uint16_t LanguageFromLocale(std::string_view locale);

// The variables the interface language is read from, in the order
// setlocale reads them: the first that is set and not empty decides.
inline constexpr std::array<std::string_view, 3> kLocaleVariables{"LC_ALL", "LC_MESSAGES", "LANG"};

struct LocaleSetting {
  std::string_view variable;
  std::string_view value;
};

// The variable that decides and its value; nothing when none is set.
std::optional<LocaleSetting> InterfaceLocale();

// The language of InterfaceLocale(); en-US when none is set. Read on every
// call.
std::uint16_t InterfaceLanguage();

}  // namespace gpvi::version
