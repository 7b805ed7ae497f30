// SPDX-License-Identifier: MIT
#include "platform/version/interface_language.h"

#include <cstdlib>

namespace gpvi::version {
namespace {

// Maps a locale string to a Windows language ID by scanning a constant table. InterfaceLanguage
// takes the deciding variable from InterfaceLocale and hands its value to LanguageFromLocale,
// which strips codeset and modifier, splits language from region and looks for a matching row.
// Nothing is cached, so a changed environment shows on the next call.
struct LocaleLanguage {
  std::string_view language;  // ISO 639 code, lower case
  std::string_view region;    // ISO 3166 code, upper case; empty: the default
  // The low ten bits are the primary language, the rest the regional variant: 0x0407 and 0x0C07
  // share primary 0x07.
  std::uint16_t id;
};

// The languages Windows ships interfaces in, with the regions whose IDs
// differ from the language's default one.
constexpr std::array kLanguages{
    LocaleLanguage{"ar", "", 0x0401},   LocaleLanguage{"bg", "", 0x0402},
    LocaleLanguage{"ca", "", 0x0403},   LocaleLanguage{"zh", "", 0x0804},
    LocaleLanguage{"zh", "TW", 0x0404}, LocaleLanguage{"zh", "HK", 0x0C04},
    LocaleLanguage{"zh", "SG", 0x1004}, LocaleLanguage{"zh", "MO", 0x1404},
    LocaleLanguage{"cs", "", 0x0405},   LocaleLanguage{"da", "", 0x0406},
    LocaleLanguage{"de", "", 0x0407},   LocaleLanguage{"de", "CH", 0x0807},
    LocaleLanguage{"de", "AT", 0x0C07}, LocaleLanguage{"de", "LU", 0x1007},
    LocaleLanguage{"el", "", 0x0408},   LocaleLanguage{"en", "", 0x0409},
    LocaleLanguage{"en", "GB", 0x0809}, LocaleLanguage{"en", "AU", 0x0C09},
    LocaleLanguage{"en", "CA", 0x1009}, LocaleLanguage{"en", "NZ", 0x1409},
    LocaleLanguage{"en", "IE", 0x1809}, LocaleLanguage{"en", "ZA", 0x1C09},
    LocaleLanguage{"en", "IN", 0x4009}, LocaleLanguage{"es", "", 0x0C0A},
    LocaleLanguage{"es", "MX", 0x080A}, LocaleLanguage{"es", "US", 0x540A},
    LocaleLanguage{"fi", "", 0x040B},   LocaleLanguage{"fr", "", 0x040C},
    LocaleLanguage{"fr", "BE", 0x080C}, LocaleLanguage{"fr", "CA", 0x0C0C},
    LocaleLanguage{"fr", "CH", 0x100C}, LocaleLanguage{"fr", "LU", 0x140C},
    LocaleLanguage{"he", "", 0x040D},   LocaleLanguage{"hu", "", 0x040E},
    LocaleLanguage{"is", "", 0x040F},   LocaleLanguage{"it", "", 0x0410},
    LocaleLanguage{"it", "CH", 0x0810}, LocaleLanguage{"ja", "", 0x0411},
    LocaleLanguage{"ko", "", 0x0412},   LocaleLanguage{"nl", "", 0x0413},
    LocaleLanguage{"nl", "BE", 0x0813}, LocaleLanguage{"nb", "", 0x0414},
    LocaleLanguage{"no", "", 0x0414},   LocaleLanguage{"nn", "", 0x0814},
    LocaleLanguage{"pl", "", 0x0415},   LocaleLanguage{"pt", "", 0x0816},
    LocaleLanguage{"pt", "BR", 0x0416}, LocaleLanguage{"ro", "", 0x0418},
    LocaleLanguage{"ru", "", 0x0419},   LocaleLanguage{"hr", "", 0x041A},
    LocaleLanguage{"sk", "", 0x041B},   LocaleLanguage{"sv", "", 0x041D},
    LocaleLanguage{"sv", "FI", 0x081D}, LocaleLanguage{"th", "", 0x041E},
    LocaleLanguage{"tr", "", 0x041F},   LocaleLanguage{"id", "", 0x0421},
    LocaleLanguage{"uk", "", 0x0422},   LocaleLanguage{"sl", "", 0x0424},
    LocaleLanguage{"et", "", 0x0425},   LocaleLanguage{"lv", "", 0x0426},
    LocaleLanguage{"lt", "", 0x0427},   LocaleLanguage{"vi", "", 0x042A},
    LocaleLanguage{"hi", "", 0x0439},   LocaleLanguage{"sr", "", 0x241A},
};

// The part of a locale before any of the given separators.
std::string_view Before(std::string_view text, std::string_view separators) {
  // Without a separator find_first_of gives npos, and substr then returns the whole text.
  return text.substr(0, text.find_first_of(separators));
}

}  // namespace

// Matching is case-sensitive. A listed language with an unlisted region gets its default row:
// "de_BE" gives 0x0407.
std::uint16_t LanguageFromLocale(std::string_view locale) {
  // language[_REGION][.codeset][@modifier]
  const std::string_view name = Before(locale, ".@");
  const std::string_view language = Before(name, "_-");
  // The size check keeps substr from starting past the end, which would throw, when there is no
  // separator. "de_" passes it and yields an empty region.
  const std::string_view region =
      language.size() < name.size() ? name.substr(language.size() + 1) : std::string_view{};
  std::uint16_t fallback = kEnglishUs;
  bool known = false;
  for (const LocaleLanguage& entry : kLanguages) {
    if (entry.language != language) continue;
    if (!region.empty() && entry.region == region) return entry.id;
    // A default row is only remembered, because a region row may follow: "de_AT" notes 0x0407,
    // passes CH and returns 0x0C07.
    if (entry.region.empty() && !known) {
      fallback = entry.id;
      known = true;
    }
  }
  return fallback;
}

// The returned value is a view into the environment's own storage, not a copy, so use it before
// anything changes the environment.
std::optional<LocaleSetting> InterfaceLocale() {
  for (const std::string_view variable : kLocaleVariables) {
    // The names are literals, so data() is terminated.
    const char* value = std::getenv(variable.data());
    // An empty variable counts as unset and the next is tried. A value such as "C" does end the
    // search, even if LANG names a listed language.
    if (value != nullptr && *value != '\0') return LocaleSetting{variable, value};
  }
  return std::nullopt;
}

std::uint16_t InterfaceLanguage() {
  const auto locale = InterfaceLocale();
  return locale ? LanguageFromLocale(locale->value) : kEnglishUs;
}

}  // namespace gpvi::version
