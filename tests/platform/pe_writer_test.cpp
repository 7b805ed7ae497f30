// The writer itself: WritePe writes what BuildPe builds, with big padding and
// overlays as holes, and the layout names the fields it claims to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "version_fixture.h"

namespace gpvi::test {
namespace {

// Reads in binary so no byte is translated. Holes in the file come back as zeros, which lets a
// sparse file be compared with a fully built image. A file that can't be opened gives an empty
// result.
Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts four little-endian bytes together: 50 45 00 00 gives 0x00004550. The top byte becomes
// unsigned before its shift, since 0x80 or more shifted by 24 doesn't fit a signed int. The caller
// must keep at + 3 inside the buffer.
std::uint32_t U32(const Bytes& b, std::uint64_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST_F(VersionFiles, WritePeMatchesBuildPeAndLayout) {
  PeImage image;
  image.format = PeFormat::Pe32Plus;
  image.otherResourceTypes = {3};
  image.paddingBeforeResources = 5000;
  image.overlayBytes = 300;
  // The two blocks differ in one value, and 0x0409 comes before 0x0407, so the checks below notice
  // if the layout's entries don't follow the order given here.
  image.versions = {{0x0409, 1, BuildVersionBlock(TypicalVersion({{"A", "b"}}))},
                    {0x0407, 1, BuildVersionBlock(TypicalVersion({{"A", "c"}}))}};
  const BuiltPe built = BuildPeWithLayout(image);
  const auto path = Dir() / "same.dll";
  const PeLayout written = WritePeWithLayout(path, image);
  EXPECT_EQ(ReadAll(path), built.bytes);
  EXPECT_EQ(written.fileSize, built.bytes.size());

  const Bytes& b = built.bytes;
  const PeLayout& l = built.layout;
  EXPECT_EQ(U32(b, l.eLfanewField), l.peSignature);
  EXPECT_EQ(U32(b, l.peSignature), 0x00004550U);
  EXPECT_EQ(b[l.optionalHeader] | (b[l.optionalHeader + 1] << 8), 0x20B);
  EXPECT_EQ(U32(b, l.resourceDataDirectory), l.resourceSectionRva);
  ASSERT_TRUE(l.resourceSectionHeader.has_value());
  EXPECT_EQ(U32(b, *l.resourceSectionHeader + kSectionPointerToRawData), l.resourceSection);
  ASSERT_EQ(l.versions.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& v = l.versions[i];
    EXPECT_EQ(U32(b, v.languageEntry), image.versions[i].language);
    // The data entry stores an RVA and the layout a file offset, so each is reduced to its
    // distance from the section start. For a section at RVA 0x3000 and file offset 0x600, data at
    // 0x658 must be recorded as 0x3058.
    EXPECT_EQ(U32(b, v.dataEntry) - l.resourceSectionRva, v.data - l.resourceSection);
    EXPECT_EQ(U32(b, v.dataEntry + kDataEntrySizeField), image.versions[i].block.size());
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
    // Two gigabytes is 2147483648, one more than a signed 32-bit offset can hold.
    EXPECT_GT(status.st_size, std::int64_t{2} << 30);
    // st_blocks counts units of 512 bytes whatever the file system's own block size, so this
    // limits the real disk use to under 1 MiB.
    EXPECT_LT(status.st_blocks * 512, 1 << 20) << "not sparse";
    auto block = LoadBlock(path);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\CompanyName"), "Big");
  }
}

}  // namespace
}  // namespace gpvi::test
