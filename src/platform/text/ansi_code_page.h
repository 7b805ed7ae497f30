// SPDX-License-Identifier: MIT
// The ANSI code page of the Windows programs of this user, and its text:
// which code page Wine gives a process started with this process's
// environment, and how Wine's MultiByteToWideChar and WideCharToMultiByte
// convert it. Linux only: the Windows DLL has the real functions.
//
// The code page follows the locale the C library resolves for LC_CTYPE: the
// first non-empty of LC_ALL, LC_CTYPE and LANG, when this machine has that
// locale (a missing locale in another category does not matter). A locale
// the machine lacks resolves to C, which gives 1252, but when LC_ALL names
// it Wine takes LC_ALL's text itself. That text, as the variable holds it
// (an alias of locale.alias is not expanded), is read as
// language[_COUNTRY][.codeset][@modifier]: the codeset is ignored, a
// modifier naming a script puts it into the name ("sr_RS@latin" is
// sr-Latn-RS), "valencia" follows the country, others are ignored. The
// Windows locale of that name, matched without regard to ASCII case and
// with '_' and '-' alike (aliases, neutral names and alternate sorts among
// them), gives its ANSI code page, 65001 for Windows' Unicode-only locales;
// a name Wine does not know or has only as a custom locale, C and POSIX,
// and a text of 85 bytes or more give 1252. The table of names is measured
// (tests/text/oracle/).
//
// All functions are safe to call from any thread, keep no state, and never
// change the process's locale. An unknown code page number given to them is
// treated as 1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace gpvi::ansi {

inline constexpr unsigned kUtf8CodePage = 65001;

// The environment variable whose locale decided the code page.
enum class LocaleSource { kLcAll, kLcCtype, kLang, kNone };

struct CodePageChoice {
  unsigned codePage = 1252;      // 874, 932, 936, 949, 950, 1250..1258, or 65001
  LocaleSource source = LocaleSource::kNone;
  std::string_view locale;       // that variable's text as the environment holds it ("" for kNone)
  bool installed = false;        // whether this machine has that locale (asked without
                                 // changing the process)
};

// The ANSI code page Wine gives a process started with this process's
// environment, read afresh from the environment at each call. Asks the C
// library whether the locale exists (newlocale, which allocates): when it
// cannot tell for want of memory, the locale counts as installed. What
// --explain shows; the library itself asks AnsiCodePage().
CodePageChoice ChooseAnsiCodePage() noexcept;

// ChooseAnsiCodePage().codePage, asking the C library about the locale only
// where the answer depends on it: a name from LC_CTYPE or LANG that gives
// another code page than 1252. That question costs tens of microseconds for
// a locale kept as a folder (C.UTF-8, a LOCPATH), and with LOCPATH set
// glibc's newlocale keeps a few dozen bytes each time it is asked.
unsigned AnsiCodePage() noexcept;

// Whether `byte` starts a double-byte character in `codePage`, as
// IsDBCSLeadByteEx answers under Wine. False for every byte of a single-byte
// code page and of 65001.
bool IsLeadByte(unsigned codePage, std::uint8_t byte) noexcept;

// Decodes `text`, bytes in `codePage`, as MultiByteToWideChar(codePage, 0,
// ...) under Wine decodes them, and writes the result as UTF-8 into `out`.
// Whole characters only: stops before the first character whose UTF-8 form
// does not fit. `consumed`: bytes of `text` decoded; `written`: bytes put in
// `out` (no terminator is written). Never reads past `text`, never writes
// past `out`.
struct Decoded {
  std::size_t consumed = 0;
  std::size_t written = 0;
};
Decoded DecodeToUtf8(unsigned codePage, std::string_view text, std::span<char> out) noexcept;

// The bytes WideCharToMultiByte(codePage, 0, ...) under Wine writes for the
// one code point `c`: 1 or 2 (a code point past U+FFFF, two UTF-16 units,
// gives two default characters: 2). For 65001, the UTF-8 length. A value
// past U+10FFFF, which no UTF-16 text holds, counts as U+FFFD.
std::size_t AnsiWidth(unsigned codePage, char32_t c) noexcept;

// The longest UTF-8 form of one byte of any supported code page: an ANSI
// text of n bytes decodes to at most kMaxUtf8PerAnsiByte * n bytes of UTF-8.
inline constexpr std::size_t kMaxUtf8PerAnsiByte = 3;

}  // namespace gpvi::ansi
