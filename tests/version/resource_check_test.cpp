// SPDX-License-Identifier: MIT
// The check the Windows DLL makes before the system's version functions read
// a file, run here on the same walk over our own fixtures: where it stops,
// and that it looks at every language entry, not only the one a query picks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/version/file_source.h"
#include "platform/version/pe_locator.h"
#include "support/pe_corruptions.h"
#include "support/pe_writer.h"

namespace gpvi::test {
namespace {

using trace::WalkStop;

std::optional<WalkStop> CheckBytes(const Bytes& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("gpvi-resource-check-" + std::to_string(::getpid()) + ".exe");
  WriteBytes(path, bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::filesystem::remove(path);
  EXPECT_GE(fd, 0);
  version::FileSource source(fd, bytes.size());
  const auto stop = version::CheckVersionResources(source);
  ::close(fd);
  return stop;
}

const PeCorruption& Row(const std::string& name) {
  for (const PeCorruption& row : PeCorruptions()) {
    if (row.name == name) return row;
  }
  ADD_FAILURE() << "no row " << name;
  return PeCorruptions().front();
}

struct CheckCase {
  const char* row;
  std::optional<WalkStop> stop;
};

TEST(ResourceCheck, StopsWhereWindowsFunctionsWouldLeaveTheData) {
  const CheckCase cases[] = {
      {"Typical", std::nullopt},
      {"NotMz", WalkStop::kNotImage},
      // Theirs to answer: they find nothing to follow.
      {"ResourceRvaZero", std::nullopt},
      {"TwoDataDirectories", std::nullopt},
      // What they map whole.
      {"SizeOfImage3GiB", WalkStop::kImageTooLarge},
      {"SectionVirtualSize1GiB", WalkStop::kImageTooLarge},
      // Directories broken on the road to the data.
      {"DataEntryPastSection", WalkStop::kDamagedResource},
      {"LanguageDirectoryPastSection", WalkStop::kDamagedResource},
      {"LanguageEntryLoopsToItsDirectory", WalkStop::kDamagedResource},
      {"TypeEntryIsData", WalkStop::kDamagedResource},
      // Data they would copy from outside the image or the file.
      {"DataRvaAllOnes", WalkStop::kDataOutsideImage},
      {"DataRvaHighBit", WalkStop::kDataOutsideImage},
      {"DataRvaPastImage", WalkStop::kDataOutsideImage},
      {"DataRva32BeforeImageEnd", WalkStop::kDataOutsideImage},
      {"DataSize1MiB", WalkStop::kDataOutsideImage},
      {"DataSize256MiB", WalkStop::kDataOutsideImage},
      {"DataSizeLargestSigned", WalkStop::kDataOutsideImage},
      {"DataSizeHighBit", WalkStop::kDataOutsideImage},
      {"DataSizeAllOnes", WalkStop::kDataOutsideImage},
      // The block's own lengths are judged once it is read, not here.
      {"DataSizeZero", std::nullopt},
      {"RootLengthAllOnes", std::nullopt},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(CheckBytes(BuildCorruptedPe(Row(c.row))), c.stop);
  }
}

// The bound on the image's size is inclusive.
TEST(ResourceCheck, ImageOfTheBoundPassesOneByteMoreDoesNot) {
  BuiltPe built = BuildPeWithLayout([] {
    PeImage image;
    image.versions.push_back({0x0409, 1, BuildVersionBlock(CorruptionBaseResource())});
    return image;
  }());
  const std::uint64_t field = built.layout.optionalHeader + kSizeOfImageField;
  PatchU32(built.bytes, field, version::kLargestImage);
  EXPECT_EQ(CheckBytes(built.bytes), std::nullopt);
  PatchU32(built.bytes, field, version::kLargestImage + 1);
  EXPECT_EQ(CheckBytes(built.bytes), WalkStop::kImageTooLarge);
}

// Several languages: a damaged entry the user's language would never pick
// is refused too, since Windows' functions may pick it for another user.
TEST(ResourceCheck, LooksAtEveryLanguageEntry) {
  PeImage image;
  for (const int language : {0x0409, 0x0407, 0x040C}) {
    image.versions.push_back(
        {static_cast<std::uint16_t>(language), 1, BuildVersionBlock(CorruptionBaseResource())});
  }
  BuiltPe intact = BuildPeWithLayout(image);
  EXPECT_EQ(CheckBytes(intact.bytes), std::nullopt);
  for (std::size_t damaged = 0; damaged < image.versions.size(); ++damaged) {
    SCOPED_TRACE(damaged);
    BuiltPe built = BuildPeWithLayout(image);
    PatchU32(built.bytes, built.layout.versions[damaged].dataEntry + kDataEntrySizeField, 0x100000);
    EXPECT_EQ(CheckBytes(built.bytes), WalkStop::kDataOutsideImage);
  }
}

// Name 1 is the only name Windows' functions look up; another name's damage
// is nothing they read.
TEST(ResourceCheck, FollowsOnlyName1) {
  PeImage image;
  image.versions.push_back({0x0409, 1, BuildVersionBlock(CorruptionBaseResource())});
  image.versions.push_back({0x0409, 2, BuildVersionBlock(CorruptionBaseResource())});
  BuiltPe built = BuildPeWithLayout(image);
  PatchU32(built.bytes, built.layout.versions[1].dataEntry + kDataEntrySizeField, 0xFFFFFFFF);
  EXPECT_EQ(CheckBytes(built.bytes), std::nullopt);
  PatchU32(built.bytes, built.layout.versions[0].dataEntry + kDataEntrySizeField, 0xFFFFFFFF);
  EXPECT_EQ(CheckBytes(built.bytes), WalkStop::kDataOutsideImage);
}

}  // namespace
}  // namespace gpvi::test
