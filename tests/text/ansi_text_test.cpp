// SPDX-License-Identifier: MIT
// Where Windows' byte limits cut a UTF-8 text here: a cut never counts
// longer in the code page than the limit it was made for, whatever the
// bytes, well-formed or not (a caller's own 8-bit text, such as a default
// text, need not be UTF-8).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "locale_environment.h"
#include "platform/text/bounded_text.h"

namespace {

using gpvi::AnsiLength;
using gpvi::WholeCharactersWithin;

TEST(AnsiText, EveryCutFitsItsLimit) {
  struct Case {
    const char* locale;
    std::string_view text;
  };
  const Case cases[] = {
      // A lead byte followed by a byte that continues nothing, then a
      // well-formed two-byte character: the cut after that character must
      // not count the lead as a sequence cut short by the end.
      {"C", "\xF0\xBE\x40\xF0\xBE\xF0\xD0\xBE\x02\x02\xBE\xF0\xBE"},
      {"C", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x98\x80 \xE0\x80\x80 \xED\xA0\x80"},
      {"ja_JP.UTF-8", "\xE3\x82\xBD\xE8\xA1\xA8 \xC3\xB6 \xF0\x9F\x98\x80 \xF0\xE3\x82\xBD"},
      {"ru_RU.UTF-8", "\xD0\x9A\xD0\xB2\xD0\xBE \xC3\x9F \xF4\x90\x80\x80 \xC2"},
  };
  gpvi::test::LocaleEnvironment environment;
  for (const Case& c : cases) {
    environment.Set("LC_ALL", c.locale);
    for (std::size_t limit = 0; limit <= c.text.size(); ++limit) {
      const std::size_t length = WholeCharactersWithin(c.text, limit);
      ASSERT_LE(length, c.text.size());
      EXPECT_LE(AnsiLength(c.text.substr(0, length)), limit)
          << c.locale << " limit " << limit << " cut at " << length;
    }
  }
}

}  // namespace
