// SPDX-License-Identifier: MIT
// lstrcmpiA, lstrcpyA, lstrcatA as the library uses them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/win32_functions.h"

namespace {

constexpr char kSentinel = '\x5A';

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TextFunctions, CompareIgnoresOnlyAsciiCaseAndComparesWholeTexts) {
  struct Case {
    const char* first;
    const char* second;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"GetFileVersion", "getfileversion", true},
      {"AZaz09_", "azAZ09_", true},
      {"abc", "abd", false},
      {"abc", "ab", false},  // a prefix is not equal
      {"", "a", false},
      {"a b", "ab", false},
      {"@[`{", "@[`{", true},
      {"@", "`", false},      // neighbours of the letters do not fold
      {"[", "{", false},
      {"\xC4", "\xE4", false},  // bytes outside ASCII compare by value
      {"\xE4", "\xE4", true},
      {"\xE9", "e", false},
      {"abc\xFF", "ABC\xFF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + c.second);
    const int forward = lstrcmpiA(c.first, c.second);
    EXPECT_EQ(forward == 0, c.equal);
    EXPECT_EQ(Sign(lstrcmpiA(c.second, c.first)), -Sign(forward));
  }
  // A byte above 0x7F orders after ASCII, whatever the signedness of char.
  EXPECT_GT(lstrcmpiA("\xE9", "z"), 0);
}

TEST(TextFunctions, CopyAndAppendWriteTheTextAndItsTerminatorOnly) {
  std::array<char, 32> buffer{};
  buffer.fill(kSentinel);
  EXPECT_EQ(lstrcpyA(buffer.data(), "Version"), buffer.data());
  EXPECT_EQ(std::string(buffer.data()), "Version");
  EXPECT_EQ(buffer[8], kSentinel);

  EXPECT_EQ(lstrcatA(buffer.data(), "();"), buffer.data());
  EXPECT_EQ(std::string(buffer.data()), "Version();");
  EXPECT_EQ(buffer[11], kSentinel);

  // Copying a shorter text leaves the old tail behind its terminator.
  lstrcpyA(buffer.data(), "Ab");
  EXPECT_EQ(std::string(buffer.data()), "Ab");
  EXPECT_EQ(std::string(buffer.data() + 3), "sion();");

  lstrcatA(buffer.data(), "");
  EXPECT_EQ(std::string(buffer.data()), "Ab");
  lstrcpyA(buffer.data(), "");
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'b');
  lstrcatA(buffer.data(), "\xE4x");
  EXPECT_EQ(std::string(buffer.data()), "\xE4x");
  EXPECT_EQ(buffer[3], 's');
}

// Null texts, as Windows' own functions take them under Wine
// (tests/text/oracle/compare-text-functions.sh): the copy and the append
// write nothing and give null with last error 87; the comparison orders
// null first and leaves the last error alone.
TEST(TextFunctions, NullTextsAreRefusedAsOnWindows) {
  std::array<char, 8> buffer{};
  buffer.fill(kSentinel);
  buffer.back() = '\0';
  const std::string before(buffer.data());
  const auto refused = [&](LPSTR result) {
    const bool asOnWindows = result == nullptr && GetLastError() == ERROR_INVALID_PARAMETER &&
                             std::string(buffer.data()) == before;
    SetLastError(0);
    return asOnWindows;
  };
  EXPECT_TRUE(refused(lstrcpyA(nullptr, "abc")));
  EXPECT_TRUE(refused(lstrcpyA(buffer.data(), nullptr)));
  EXPECT_TRUE(refused(lstrcpyA(nullptr, nullptr)));
  EXPECT_TRUE(refused(lstrcatA(nullptr, "();")));
  EXPECT_TRUE(refused(lstrcatA(buffer.data(), nullptr)));

  SetLastError(1234);
  EXPECT_LT(lstrcmpiA(nullptr, "a"), 0);
  EXPECT_GT(lstrcmpiA("a", nullptr), 0);
  EXPECT_EQ(lstrcmpiA(nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), 1234U);
}

}  // namespace
