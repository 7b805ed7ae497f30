// SPDX-License-Identifier: MIT
// The writer itself: WritePe writes what BuildPe builds, with big padding and
// overlays as holes, and the layout names the fields it claims to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/checked_cursor.h"
#include "version_fixture.h"

namespace gpvi::test {
namespace {

TEST_F(VersionFiles, WritePeMatchesBuildPeAndLayout) {
  PeImage image;
  image.format = PeFormat::Pe32Plus;
  image.otherResourceTypes = {3};
  image.paddingBeforeResources = 5000;
  image.overlayBytes = 300;
  image.versions = {{0x0409, 1, BuildVersionBlock(TypicalVersion({{"A", "b"}}))},
                    {0x0407, 1, BuildVersionBlock(TypicalVersion({{"A", "c"}}))}};
  const BuiltPe built = BuildPeWithLayout(image);
  const auto path = Dir() / "same.dll";
  const PeLayout written = WritePeWithLayout(path, image);
  EXPECT_EQ(ReadBytes(path), built.bytes);
  EXPECT_EQ(written.fileSize, built.bytes.size());

  const Bytes& b = built.bytes;
  const PeLayout& l = built.layout;
  // value() throws for a field past the end, which fails the test.
  const ByteView view(b.data(), b.size());
  const auto u32 = [&](std::uint64_t at) { return view.U32(at).value(); };
  EXPECT_EQ(u32(l.eLfanewField), l.peSignature);
  EXPECT_EQ(u32(l.peSignature), 0x00004550U);
  EXPECT_EQ(view.U16(l.optionalHeader).value(), 0x20B);
  EXPECT_EQ(u32(l.resourceDataDirectory), l.resourceSectionRva);
  ASSERT_TRUE(l.resourceSectionHeader.has_value());
  EXPECT_EQ(u32(*l.resourceSectionHeader + kSectionPointerToRawData), l.resourceSection);
  ASSERT_EQ(l.versions.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& v = l.versions[i];
    EXPECT_EQ(u32(v.languageEntry), image.versions[i].language);
    EXPECT_EQ(u32(v.dataEntry) - l.resourceSectionRva, v.data - l.resourceSection);
    EXPECT_EQ(u32(v.dataEntry + kDataEntrySizeField), image.versions[i].block.size());
    EXPECT_TRUE(std::equal(image.versions[i].block.begin(), image.versions[i].block.end(),
                           b.begin() + static_cast<std::ptrdiff_t>(v.data)));
  }
}

// A gigabyte of padding section and another of overlay cost no disk, and the
// resources after them still read.
TEST_F(VersionFiles, HugeImagesAreSparse) {
  for (const PeFormat format : {PeFormat::Pe32, PeFormat::Pe32Plus}) {
    PeImage image;
    image.format = format;
    image.paddingBeforeResources = std::uint64_t{1} << 30;
    image.overlayBytes = std::uint64_t{1} << 30;
    image.versions = {{0x0409, 1, BuildVersionBlock(TypicalVersion({{"CompanyName", "Big"}}))}};
    const auto path = Dir() / "huge.dll";
    WritePe(path, image);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_GT(status.st_size, std::int64_t{2} << 30);
    EXPECT_LT(status.st_blocks * 512, 1 << 20) << "not sparse";
    auto block = LoadBlock(path);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\CompanyName"), "Big");
  }
}

}  // namespace
}  // namespace gpvi::test
