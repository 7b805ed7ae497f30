// SPDX-License-Identifier: MIT
// The code page Wine chooses, and its conversions, from the tables generated
// from a measurement of Wine (code_page_tables.h, single_byte_code_pages.h).
#include "platform/text/ansi_code_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>  // newlocale and freelocale too, which POSIX adds
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/checked_cursor.h"
#include "platform/text/code_page_tables.h"
#include "platform/text/single_byte_code_pages.h"
#include "platform/text/utf8_decoder.h"
#include "platform/text/utf8_encoding.h"

namespace gpvi::ansi {
namespace {

constexpr unsigned kDefaultCodePage = 1252;

// What each byte 0x80..0xFF of `codePage` gives on its own; 1252's for a
// code page the tables do not hold.
const std::array<char16_t, 128>& HighBytes(unsigned codePage) {
  constexpr std::size_t kDefault = SingleByteCodePageIndex(kDefaultCodePage);
  static_assert(kDefault < kSingleByteCodePages.size());
  const std::size_t index = SingleByteCodePageIndex(codePage);
  return kSingleByteCodePages[index < kSingleByteCodePages.size() ? index : kDefault].high;
}

const tables::DoubleByteCodePage* DoubleByte(unsigned codePage) {
  for (const auto& page : tables::kDoubleByteCodePages) {
    if (page.codePage == codePage) return &page;
  }
  return nullptr;
}

// The segments of the pairs that `lead` starts; none when it is no lead.
std::span<const tables::PairSegment> SegmentsOf(const tables::DoubleByteCodePage& page,
                                                std::uint8_t lead) {
  if (lead < 0x80U) return {};
  const std::size_t index = lead - 0x80U;
  const std::size_t first = page.leadSegments[index];
  return page.segments.subspan(first, page.leadSegments[index + 1] - first);
}

// The code point of a lead byte, whose segments these are, and a trail byte
// other than 0 (which is no trail).
char32_t PairCode(const tables::DoubleByteCodePage& page,
                  std::span<const tables::PairSegment> segments, std::uint8_t trail) {
  const auto after = std::upper_bound(
      segments.begin(), segments.end(), trail,
      [](std::uint8_t value, const tables::PairSegment& segment) {
        return value < segment.firstTrail;
      });
  if (after == segments.begin()) return kReplacementCharacter;  // the tables cover 1..255
  const tables::PairSegment& segment = *std::prev(after);
  const std::size_t offset = trail - segment.firstTrail;
  switch (segment.rule) {
    case tables::PairRule::kRun:
      return static_cast<char32_t>(segment.value + offset);
    case tables::PairRule::kSame:
      return segment.value;
    case tables::PairRule::kWide:
      return page.wide[segment.value + offset];
    case tables::PairRule::kNarrow: {
      const std::size_t at = segment.value;
      const auto base = static_cast<char32_t>(page.narrow[at] | (page.narrow[at + 1] << 8U));
      return base + page.narrow[at + 2 + offset];
    }
  }
  return kReplacementCharacter;
}

// Wine reads a Unix locale name of at most this many bytes; a longer one
// gives 1252.
constexpr std::size_t kLongestUnixLocaleName = 84;

// The modifiers that name a script, and the script's code in a Windows
// locale name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kScriptModifiers = {{
    {"arabic", "Arab"}, {"chakma", "Cakm"}, {"cherokee", "Cher"}, {"cyrillic", "Cyrl"},
    {"devanagari", "Deva"}, {"gurmukhi", "Guru"}, {"javanese", "Java"}, {"latin", "Latn"},
    {"mongolian", "Mong"}, {"syriac", "Syrc"}, {"tibetan", "Tibt"}, {"tifinagh", "Tfng"},
    {"vai", "Vaii"}, {"yi", "Yiii"},
}};

// A Windows locale name as the table spells it: lower case, '-' where Wine
// takes '-' or '_', in a fixed room (a name too long for it is in no table).
class TableName {
 public:
  void Append(std::string_view part) {
    for (const char c : part) {
      if (size_ + 1 >= text_.size()) {
        tooLong_ = true;
        return;
      }
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      text_[size_++] = lower == '_' ? '-' : lower;
    }
  }
  [[nodiscard]] bool TooLong() const { return tooLong_; }
  [[nodiscard]] std::string_view View() const { return {text_.data(), size_}; }

 private:
  std::array<char, tables::kLocaleNameRoom> text_{};
  std::size_t size_ = 0;
  bool tooLong_ = false;
};

std::string_view NameOf(const tables::LocaleCodePage& entry) {
  return {entry.name.data(), std::char_traits<char>::length(entry.name.data())};
}

// The code page of the Windows locale that Wine makes of a Unix locale
// name: language[_COUNTRY][.codeset][@modifier], each part up to the next
// separator that may follow it.
unsigned CodePageOfLocaleName(std::string_view unixName) {
  if (unixName.size() > kLongestUnixLocaleName) return kDefaultCodePage;
  std::string_view language = unixName;
  std::string_view country;
  std::string_view modifier;
  bool hasCountry = false;
  if (std::size_t at = unixName.find_first_of("_.@"); at != std::string_view::npos) {
    language = unixName.substr(0, at);
    if (unixName[at] == '_') {
      hasCountry = true;
      const std::size_t end = unixName.find_first_of(".@", at + 1);
      country = unixName.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
      at = end;
    }
    if (at != std::string_view::npos && unixName[at] == '.') at = unixName.find('@', at + 1);
    if (at != std::string_view::npos) modifier = unixName.substr(at + 1);
  }
  TableName name;
  // Saho, which Debian files under Afar.
  name.Append(modifier == "saaho" ? std::string_view("ssy") : language);
  for (const auto& [word, script] : kScriptModifiers) {
    if (modifier == word) {
      name.Append("-");
      name.Append(script);
    }
  }
  if (hasCountry) {
    name.Append("-");
    name.Append(country);
  }
  if (modifier == "valencia") name.Append("-valencia");
  if (name.TooLong()) return kDefaultCodePage;
  const auto found = std::lower_bound(
      tables::kLocaleCodePages.begin(), tables::kLocaleCodePages.end(), name.View(),
      [](const tables::LocaleCodePage& entry, std::string_view key) { return NameOf(entry) < key; });
  if (found == tables::kLocaleCodePages.end() || NameOf(*found) != name.View()) {
    return kDefaultCodePage;
  }
  return found->codePage;
}

// Whether the C library finds the locale it would give LC_CTYPE for this
// environment, asked without touching the process's own locale.
bool CtypeLocaleInstalled() {
  const int savedErrno = errno;
  const locale_t found = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  // Out of memory tells nothing; a locale a user names is there far more
  // often than not.
  const bool installed = found != static_cast<locale_t>(nullptr) || errno == ENOMEM;
  if (found != static_cast<locale_t>(nullptr)) freelocale(found);
  errno = savedErrno;
  return installed;
}

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty, with
// the code page left at 1252.
CodePageChoice NamedLocale() {
  constexpr std::array<std::pair<const char*, LocaleSource>, 3> kVariables = {{
      {"LC_ALL", LocaleSource::kLcAll},
      {"LC_CTYPE", LocaleSource::kLcCtype},
      {"LANG", LocaleSource::kLang},
  }};
  CodePageChoice choice;
  for (const auto& [variable, source] : kVariables) {
    const char* value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe): read only
    if (value != nullptr && *value != '\0') {
      choice.source = source;
      choice.locale = value;
      break;
    }
  }
  return choice;
}

}  // namespace

CodePageChoice ChooseAnsiCodePage() noexcept {
  CodePageChoice choice = NamedLocale();
  if (choice.source == LocaleSource::kNone) return choice;
  choice.installed = CtypeLocaleInstalled();
  // A locale the machine lacks resolves to C, for which Wine reads LC_ALL's
  // own text when it is set, and gives 1252 when not.
  if (choice.installed || choice.source == LocaleSource::kLcAll) {
    choice.codePage = CodePageOfLocaleName(choice.locale);
  }
  return choice;
}

unsigned AnsiCodePage() noexcept {
  const CodePageChoice named = NamedLocale();
  if (named.source == LocaleSource::kNone) return kDefaultCodePage;
  const unsigned codePage = CodePageOfLocaleName(named.locale);
  // Whether the machine has the locale changes the answer only for a name
  // from LC_CTYPE or LANG that gives another code page than C does.
  if (codePage == kDefaultCodePage || named.source == LocaleSource::kLcAll ||
      CtypeLocaleInstalled()) {
    return codePage;
  }
  return kDefaultCodePage;
}

bool IsLeadByte(unsigned codePage, std::uint8_t byte) noexcept {
  const tables::DoubleByteCodePage* page = DoubleByte(codePage);
  return page != nullptr && !SegmentsOf(*page, byte).empty();
}

Decoded DecodeToUtf8(unsigned codePage, std::string_view text, std::span<char> out) noexcept {
  const ByteView in(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  Decoded done;
  // Writes the character when its UTF-8 form fits.
  const auto put = [&](char32_t code) {
    const Utf8Bytes encoded = EncodeUtf8(code);
    if (encoded.size > out.size() - done.written) return false;
    std::copy_n(encoded.bytes.begin(), encoded.size, out.subspan(done.written).begin());
    done.written += encoded.size;
    return true;
  };
  if (codePage == kUtf8CodePage) {
    while (done.consumed < in.size()) {
      const DecodedCharacter c = NextUtf8OfText(in.From(done.consumed).value_or(ByteView()));
      if (c.length == 0 || !put(c.code)) break;
      done.consumed += c.length;
    }
    return done;
  }
  const std::array<char16_t, 128>& high = HighBytes(codePage);
  const tables::DoubleByteCodePage* pairs = DoubleByte(codePage);
  while (done.consumed < in.size()) {
    const std::uint8_t byte = in.U8(done.consumed).value_or(0);
    std::size_t length = 1;
    char32_t code = byte;
    if (byte >= 0x80U) {
      code = high[byte - 0x80U];
      // A lead byte with a trail after it, a NUL being none.
      const auto segments = pairs != nullptr ? SegmentsOf(*pairs, byte)
                                             : std::span<const tables::PairSegment>();
      const std::uint8_t trail = in.U8(done.consumed + 1).value_or(0);
      if (!segments.empty() && trail != 0) {
        code = PairCode(*pairs, segments, trail);
        length = 2;
      }
    }
    if (!put(code)) break;
    done.consumed += length;
  }
  return done;
}

std::size_t AnsiWidth(unsigned codePage, char32_t c) noexcept {
  if (c > 0x10FFFF) c = kReplacementCharacter;
  if (codePage == kUtf8CodePage) return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  if (c > 0xFFFF) return 2;
  const tables::DoubleByteCodePage* page = DoubleByte(codePage);
  if (page == nullptr) return 1;
  const std::uint8_t block = page->twoByteIndex[c >> 8U];
  if (block == 0) return 1;
  const std::uint64_t word = page->twoByteBlocks[4 * (block - 1U) + ((c & 0xFFU) >> 6U)];
  return ((word >> (c & 63U)) & 1U) != 0 ? 2 : 1;
}

}  // namespace gpvi::ansi
