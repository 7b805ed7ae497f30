// SPDX-License-Identifier: MIT
// The caller's block: raw data, trailer and the room for the 8-bit texts.
// Answers lie inside it, texts end inside it, and no call writes past the
// length it was given.
#include <gtest/gtest.h>

#include "platform/version/query_block.h"
#include "version_fixture.h"

namespace gpvi::test {
namespace {

constexpr std::uint8_t kPoison = 0xA5;

// Texts that need the most room: 3 UTF-8 bytes per UTF-16 unit.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

VersionResource WorstCaseTexts() {
  VersionResource r = TypicalVersion({{"CompanyName", std::string(100, 'a')},
                                      {"FileDescription", Repeat("中", 400)},
                                      {"E", ""},
                                      {"Emoji", "😀😀😀"}});
  VersionString lone = Str("Lone", "");
  lone.rawValue = std::u16string(300, char16_t{0xDC00});
  r.stringTables[0].strings.push_back(lone);
  return r;
}

const char* const kPaths[] = {
    "\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\CompanyName",
    "\\StringFileInfo\\040904b0\\FileDescription", "\\StringFileInfo\\040904b0\\E",
    "\\StringFileInfo\\040904b0\\Emoji", "\\StringFileInfo\\040904b0\\Lone",
    "\\StringFileInfo\\040904b0", "\\StringFileInfo"};

TEST_F(VersionFiles, EveryAnswerInsideTheBlock) {
  const auto path = Write("room.dll", BuildPeWithVersion(WorstCaseTexts()));
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0U);
  std::vector<std::uint8_t> padded(size + 256, kPoison);
  ASSERT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, padded.data()), TRUE);
  std::vector<std::uint8_t> block(padded.begin(), padded.begin() + size);
  for (const char* p : kPaths) {
    const auto value = Query(block, p);
    ASSERT_TRUE(value.has_value()) << p;
    EXPECT_GE(value->pointer, block.data()) << p;
    EXPECT_LE(value->pointer + value->length, block.data() + block.size()) << p;
  }
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\FileDescription"), Repeat("中", 400));
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\Lone"), Repeat("\uFFFD", 300));
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\Emoji"), "😀😀😀");
  for (std::size_t i = size; i < padded.size(); ++i) ASSERT_EQ(padded[i], kPoison) << i;
}

// Every length from nothing to the full size, for the data call and then
// every query: success or failure, but never a byte written past the length.
TEST_F(VersionFiles, NothingWrittenPastTheLengthGiven) {
  const auto path = Write("short.dll", BuildPeWithVersion(WorstCaseTexts(), PeFormat::Pe32Plus));
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0U);
  constexpr std::size_t kTail = 32;
  std::vector<std::uint8_t> buffer;
  for (DWORD length = 0; length <= size; length += (length < 64 ? 1 : 37)) {
    buffer.assign(length + kTail, kPoison);
    if (GetFileVersionInfoA(path.c_str(), 0, length, buffer.data()) == TRUE) {
      for (const char* p : kPaths) {
        LPVOID pointer = nullptr;
        UINT answer = 0;
        if (VerQueryValueA(buffer.data(), p, &pointer, &answer) == FALSE) continue;
        const auto* at = static_cast<const std::uint8_t*>(pointer);
        EXPECT_LE(at + answer, buffer.data() + length) << p << " at length " << length;
      }
    }
    for (std::size_t i = length; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], kPoison) << "byte " << i << " written, length " << length;
    }
  }
  // The full size answers everything.
  buffer.assign(size, 0);
  ASSERT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, buffer.data()), TRUE);
  for (const char* p : kPaths) EXPECT_TRUE(Query(buffer, p).has_value()) << p;
}

// The size asked for covers the raw block and three bytes per UTF-16 unit.
TEST(VersionQueryBlock, SizeCoversRawAndConversions) {
  for (const std::uint32_t raw : {6U, 7U, 92U, 1001U, 65535U}) {
    EXPECT_GE(version::QueryBlockBytes(raw), raw + version::kTrailerBytes + raw / 2 * 3 + 1)
        << raw;
  }
}

}  // namespace
}  // namespace gpvi::test
