// SPDX-License-Identifier: MIT
// Damaged and hostile files (the table in support/pe_corruptions.h): each
// gives the failure result (size 0, FALSE) or, where a lying field can be
// bounded by the real data, the true answer; never a crash, a hang or a read
// outside the data (ASan watches).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/pe_corruptions.h"
#include "version_fixture.h"

namespace gpvi::test {
namespace {

class VersionCorruption : public VersionFiles,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(VersionCorruption, FailsOrBoundsTheLie) {
  const PeCorruption& c = PeCorruptions()[GetParam()];
  const auto path = Write("corrupt.dll", BuildCorruptedPe(c));

  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  EXPECT_EQ(handle, 0U);
  std::vector<std::uint8_t> block(std::max<DWORD>(size, 64), 0xCD);
  const BOOL read = GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()),
                                        block.data());
  if (c.outcome == CorruptionOutcome::Fails) {
    EXPECT_EQ(size, 0U);
    EXPECT_EQ(read, FALSE);
    return;
  }
  ASSERT_NE(size, 0U);
  ASSERT_EQ(read, TRUE);
  EXPECT_EQ(QueryText(block, kCorruptionFileVersionKey), kCorruptionFileVersion);
  if (c.outcome == CorruptionOutcome::NoRecord) {
    EXPECT_EQ(Query(block, "\\"), std::nullopt);
    return;
  }
  EXPECT_EQ(QueryFixed(block).dwSignature, 0xFEEF04BDU);
  const auto translation = Query(block, "\\VarFileInfo\\Translation");
  if (c.outcome == CorruptionOutcome::NoTranslation) {
    EXPECT_TRUE(!translation || translation->length < 4);
  } else {
    ASSERT_TRUE(translation.has_value());
    EXPECT_GE(translation->length, 4U);
  }
}

INSTANTIATE_TEST_SUITE_P(Corruptions, VersionCorruption,
                         ::testing::Range<std::size_t>(0, PeCorruptions().size()),
                         [](const auto& row) { return std::string(PeCorruptions()[row.param].name); });

// Lies inside the block: the walk is confined to the bytes really there.
TEST_F(VersionFiles, ChildLengthsBoundedByParentAndData) {
  VersionResource r = TypicalVersion({{"CompanyName", "Acme"}, {"ProductName", "Pano"}});
  Bytes raw = BuildVersionBlock(r);
  // The first string's wLength claims the rest of the block and more.
  const std::u16string key = u"CompanyName";
  Bytes keyBytes;
  for (const char16_t unit : key) {
    keyBytes.push_back(static_cast<std::uint8_t>(unit));
    keyBytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  const auto found = std::search(raw.begin(), raw.end(), keyBytes.begin(), keyBytes.end());
  ASSERT_NE(found, raw.end());
  const auto header = static_cast<std::uint64_t>(found - raw.begin()) - 6;
  for (const std::uint16_t lie : {std::uint16_t{0}, std::uint16_t{3}, std::uint16_t{0xFFFF}}) {
    Bytes copy = raw;
    PatchU16(copy, header, lie);
    PeImage image;
    image.versions.push_back({0x0409, 1, copy});
    auto block = LoadBlock(Write("lie.dll", BuildPe(image)));
    ASSERT_TRUE(block.has_value()) << lie;
    // A zero or too-short length ends the walk of that table; the record stays.
    EXPECT_EQ(QueryFixed(*block).dwSignature, 0xFEEF04BDU);
    EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\ProductName"), std::nullopt) << lie;
    const auto company = QueryText(*block, "\\StringFileInfo\\040904b0\\CompanyName");
    EXPECT_EQ(company, lie == 0xFFFF ? std::optional<std::string>("Acme") : std::nullopt) << lie;
  }
}

}  // namespace
}  // namespace gpvi::test
