// The user's interface language as a Windows language ID, which picks among
// a file's version resources. Linux keeps it in the locale variables.
#pragma once

#include <cstdint>
#include <string_view>

namespace gpvi::version {

inline constexpr std::uint16_t kEnglishUs = 0x0409;

// "de_AT.UTF-8@euro" -> 0x0C07; "fr" -> 0x040C; C, POSIX, empty or a
// language without a Windows ID -> en-US.
std::uint16_t LanguageFromLocale(std::string_view locale);

// From LC_ALL, then LC_MESSAGES, then LANG: the first that is set and not
// empty, as setlocale reads them. Read on every call.
std::uint16_t InterfaceLanguage();

}  // namespace gpvi::version
