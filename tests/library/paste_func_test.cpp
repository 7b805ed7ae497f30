// SPDX-License-Identifier: MIT
// PasteFunc writes "<name>();" for a query name, in the host's letter case,
// and leaves the host's buffer alone for anything else.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "library/loaded_library.h"
#include "queries/export_catalogue.h"
#include "support/paste_cases.h"

namespace gpvi::test {
namespace {

// Output buffers are filled with this byte before a call, so that bytes the library wrote can be
// told from bytes it left alone. The table of cases runs as a parameterised suite, and plain tests
// add the whole query list, a null name and a buffer used twice. The return value is 0 with or
// without a match, so only the buffer shows which it was.
constexpr char kSentinel = '\x5A';

class PasteFuncTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteFuncTest, WritesTheCallTextOnlyForAWholeQueryName) {
  const auto& [name, matches, where] = GetParam();
  std::array<char, 64> output{};
  output.fill(kSentinel);
  EXPECT_EQ(LoadedLibrary::Get().Paste()(name, output.data()), 0);
  if (!matches) {
    for (char c : output) ASSERT_EQ(c, kSentinel) << "buffer touched for '" << name << "'";
    return;
  }
  const std::string expected = std::string(name) + "();";
  EXPECT_STREQ(output.data(), expected.c_str());
  // Index expected.size() holds the terminator, so the untouched bytes begin one further on.
  for (std::size_t i = expected.size() + 1; i < output.size(); ++i) {
    ASSERT_EQ(output[i], kSentinel) << "byte " << i << " after the terminator";
  }
}

// The rows that hold here.
std::vector<PasteCase> LinuxPasteCases() {
  std::vector<PasteCase> cases;
  for (const PasteCase& c : kPasteCases) {
    if (c.where != Platforms::WindowsOnly) cases.push_back(c);
  }
  return cases;
}

// ValuesIn copies the rows, so the temporary vector may go; each row becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Names, PasteFuncTest, ::testing::ValuesIn(LinuxPasteCases()));

TEST(PasteFunc, EveryQueryNameMatchesWithTheCallTextLengthPlusFour) {
  for (const char* name : kQueryNames) {
    std::array<char, 40> output{};
    output.fill(kSentinel);
    LoadedLibrary::Get().Paste()(name, output.data());
    // strlen sees the three characters of "();"; the fourth byte of the test's name is the
    // terminator.
    EXPECT_EQ(std::strlen(output.data()), std::strlen(name) + 3) << name;
  }
  std::array<char, 40> longest{};
  LoadedLibrary::Get().Paste()("TQGetForgeOriginalFileName", longest.data());
  // 26 for the name, 3 for "();" and 1 for the terminator make 30.
  EXPECT_EQ(std::strlen(longest.data()) + 1, 30U);
}

TEST(PasteFunc, NoNameMatchesNothingAndLeavesTheBufferAlone) {
  std::array<char, 40> output{};
  output.fill(kSentinel);
  EXPECT_EQ(LoadedLibrary::Get().Paste()(nullptr, output.data()), 0);
  for (char c : output) ASSERT_EQ(c, kSentinel);
}

// Windows' lstrcpyA and lstrcatA refuse a null buffer, so the DLL writes
// nothing and returns 0; the Linux library does the same.
TEST(PasteFunc, ANullBufferIsRefusedWithoutACrash) {
  const auto paste = LoadedLibrary::Get().Paste();
  EXPECT_EQ(paste("TQGetPanoComments", nullptr), 0);
  EXPECT_EQ(paste("tqgetforgeoriginalfilename", nullptr), 0);
  EXPECT_EQ(paste("no such query", nullptr), 0);
  EXPECT_EQ(paste(nullptr, nullptr), 0);
}

TEST(PasteFunc, ASecondCallRewritesFromTheStartOrLeavesTheFirstText) {
  std::array<char, 40> output{};
  output.fill(kSentinel);
  const auto paste = LoadedLibrary::Get().Paste();
  paste("TQGetForgeOriginalFileName", output.data());
  paste("TQGetPanoComments", output.data());
  // This text fills indexes 0 to 19 and its terminator index 20, so index 21 is the first byte the
  // second call leaves as it was.
  EXPECT_STREQ(output.data(), "TQGetPanoComments();");
  // The tail of the longer first text stays behind the new terminator.
  EXPECT_STREQ(output.data() + 21, "eName();");
  // A name that does not match leaves the earlier call text in place, so a host that reuses a
  // buffer cannot tell a miss by reading it.
  paste("no such query", output.data());
  EXPECT_STREQ(output.data(), "TQGetPanoComments();");
}

}  // namespace
}  // namespace gpvi::test
