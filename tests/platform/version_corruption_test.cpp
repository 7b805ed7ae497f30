// Damaged and hostile files: each gives the failure result (size 0, FALSE)
// or, where a lying field can be bounded by the real data, the true answer;
// never a crash, a hang or a read outside the data (ASan watches).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "version_fixture.h"

namespace gpvi::test {
namespace {

// Types 3 and 24 lie on either side of the version type, 16, so a reader has to look for the
// version entry instead of taking the only one. The single version is what lets the corruptions
// use versions[0] and the optional layout fields without checking them.
PeImage BaseImage() {
  PeImage image;
  image.otherResourceTypes = {3, 24};
  image.versions.push_back(
      {0x0409, 1, BuildVersionBlock(TypicalVersion({{"CompanyName", "Acme"}}))});
  return image;
}

// One damaged file and its expected outcome. The function edits the finished bytes in place, using
// offsets from the layout of the undamaged image; the layout isn't updated to match the damage.
struct CorruptionCase {
  const char* name;
  std::function<void(Bytes&, const PeLayout&)> corrupt;
  bool stillReads = false;  // a lie the real data bound: the true answer
  PeFormat format = PeFormat::Pe32;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CorruptionCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t Rsrc(const PeLayout& l) { return *l.resourceSectionHeader; }
// File offset of the version block. Its first two bytes are the root wLength, which is why the
// RootLength rows patch this very offset.
std::uint64_t Block(const PeLayout& l) { return l.versions[0].data; }

// Each row gets its own newly built image, so rows can't affect one another and their order is
// free. A row that leaves out the third value expects failure.
const CorruptionCase kCorruptions[] = {
    {"Empty", [](Bytes& b, const PeLayout&) { b.clear(); }},
    {"OneByte", [](Bytes& b, const PeLayout&) { b.resize(1); }},
    {"DosHeaderOnly", [](Bytes& b, const PeLayout&) { b.resize(0x40); }},
    {"HeadersOnly", [](Bytes& b, const PeLayout&) { b.resize(0x200); }},
    {"CutInDirectory",
     [](Bytes& b, const PeLayout& l) { b.resize(*l.versionTypeDirectory + 10); }},
    {"CutInBlock", [](Bytes& b, const PeLayout& l) { b.resize(Block(l) + 1); }},
    {"NotMz", [](Bytes& b, const PeLayout&) { b[0] = 'X'; }},
    {"ELfanewPastEnd",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.eLfanewField, 0xFFFFFFF0); }},
    {"ELfanewAtLastBytes",
     [](Bytes& b, const PeLayout& l) {
       // Leaves two bytes where the signature needs four, so a check of the start offset alone
       // would let the read run past the end.
       PatchU32(b, l.eLfanewField, static_cast<std::uint32_t>(b.size() - 2));
     }},
    {"NoPeSignature", [](Bytes& b, const PeLayout& l) { b[l.peSignature + 1] = 'X'; }},
    {"RomImageMagic", [](Bytes& b, const PeLayout& l) { PatchU16(b, l.optionalHeader, 0x107); }},
    {"OptionalHeaderTooShort",
     [](Bytes& b, const PeLayout& l) { PatchU16(b, l.sizeOfOptionalHeaderField, 96); }},
    {"TwoDataDirectories",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.numberOfRvaAndSizesField, 2); }},
    {"SectionTablePastEnd",
     [](Bytes& b, const PeLayout& l) { PatchU16(b, l.sizeOfOptionalHeaderField, 0xFFFF); }},
    {"SectionCountPastEnd",
     [](Bytes& b, const PeLayout& l) {
       // 65,535 headers of 40 bytes would take 2,621,400 bytes. The resource RVA is moved as well,
       // because a search for the true one could stop at the real header and never reach the false
       // end of the table.
       PatchU16(b, l.numberOfSectionsField, 0xFFFF);
       PatchU32(b, l.resourceDataDirectory, 0x00F00000);
     }},
    {"ResourceRvaZero",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory, 0); }},
    {"ResourceRvaOutsideSections",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory, 0x00900000); }},
    {"ResourceRvaAllOnes",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory, 0xFFFFFFFF); }},
    {"ResourceSizeAllOnes",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory + 4, 0xFFFFFFFF); },
     true},
    {"SectionRawPointerAllOnes",
     [](Bytes& b, const PeLayout& l) {
       PatchU32(b, Rsrc(l) + kSectionPointerToRawData, 0xFFFFFFFF);
     }},
    {"SectionRawSizeAllOnes",  // raw data counted only up to the end of the file
     [](Bytes& b, const PeLayout& l) { PatchU32(b, Rsrc(l) + kSectionSizeOfRawData, 0xFFFFFFFF); },
     true},
    {"SectionAddressAllOnes",
     [](Bytes& b, const PeLayout& l) {
       PatchU32(b, Rsrc(l) + kSectionVirtualAddress, 0xFFFFFFFF);
     }},
    {"OverlappingSectionsFirstWins",  // .text claims the resources' RVAs, holding zeros
     [](Bytes& b, const PeLayout& l) {
       PatchU32(b, l.sectionTable + kSectionVirtualAddress, l.resourceSectionRva);
     }},
    {"TypeCountPastSection",
     [](Bytes& b, const PeLayout& l) { PatchU16(b, l.rootDirectory + kDirectoryIdCount, 0xFFFF); }},
    {"NameCountPastSection",
     [](Bytes& b, const PeLayout& l) {
       // At 8 bytes an entry, this count claims 524,280 bytes of entries. Named entries come
       // before those with ids, so the count also shifts where the id entries seem to start.
       PatchU16(b, *l.versionTypeDirectory + kDirectoryNamedCount, 0xFFFF);
     }},
    {"TypeEntryLoopsToRoot",
     [](Bytes& b, const PeLayout& l) {
       // The high bit marks a subdirectory and the other 31 bits are its offset from the root
       // directory, so this value points back at the root itself. A walk that followed directories
       // without a depth limit could go round for ever.
       PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0x80000000U);
     }},
    {"NameEntryLoopsToItsDirectory",
     [](Bytes& b, const PeLayout& l) {
       // Entry offsets count from the root directory, not from the start of the file, so the file
       // offset has to be converted first.
       const auto self = static_cast<std::uint32_t>(*l.versionTypeDirectory - l.rootDirectory);
       PatchU32(b, l.versions[0].nameEntry + kEntryOffsetField, 0x80000000U | self);
     }},
    {"LanguageEntryIsADirectory",
     [](Bytes& b, const PeLayout& l) {
       // The language level must lead to a data entry. With the high bit set it leads to a
       // directory instead, here the one that holds this entry.
       const auto self = static_cast<std::uint32_t>(l.versions[0].languageDirectory - l.rootDirectory);
       PatchU32(b, l.versions[0].languageEntry + kEntryOffsetField, 0x80000000U | self);
     }},
    {"TypeEntryIsData",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0); }},
    {"EntryOffsetAllOnes",
     [](Bytes& b, const PeLayout& l) {
       PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0xFFFFFFFF);
     }},
    {"DataEntryPastSection",
     [](Bytes& b, const PeLayout& l) {
       // With the high bit clear this is a data entry, but one far outside the section.
       PatchU32(b, l.versions[0].languageEntry + kEntryOffsetField, 0x7FFFFFF0);
     }},
    {"DataRvaAllOnes",
     [](Bytes& b, const PeLayout& l) { PatchU32(b, l.versions[0].dataEntry, 0xFFFFFFFF); }},
    {"DataSizeAllOnes",
     [](Bytes& b, const PeLayout& l) {
       // Added to an RVA in 32 bits this size wraps: 0x3000 + 0xFFFFFFFF gives 0x2FFF, which looks
       // harmless. The row passes only if the size is cut to the data present.
       PatchU32(b, l.versions[0].dataEntry + kDataEntrySizeField, 0xFFFFFFFF);
     },
     true},
    {"DataSizeBelowHeader",
     [](Bytes& b, const PeLayout& l) {
       // Four bytes can't hold the three 16-bit fields that open a version block, which take six.
       PatchU32(b, l.versions[0].dataEntry + kDataEntrySizeField, 4);
     }},
    {"RootLengthZero", [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 0); }},
    {"RootLengthBelowHeader", [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 5); }},
    {"RootLengthAllOnes", [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 0xFFFF); }, true},
    {"RootLengthAllOnesPe32Plus",
     [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 0xFFFF); }, true, PeFormat::Pe32Plus},
    {"MachineArm64", [](Bytes& b, const PeLayout& l) { PatchU16(b, l.coffHeader, 0xAA64); }, true},
};

class VersionCorruption : public VersionFiles,
                          public ::testing::WithParamInterface<CorruptionCase> {};

// Builds a good image, damages it in memory, writes it out, then makes both API calls whatever the
// first returns, so each must report the failure by itself.
TEST_P(VersionCorruption, FailsOrBoundsTheLie) {
  const CorruptionCase& c = GetParam();
  PeImage image = BaseImage();
  image.format = c.format;
  BuiltPe built = BuildPeWithLayout(image);
  c.corrupt(built.bytes, built.layout);
  const auto path = Write("corrupt.dll", built.bytes);

  // Starts at a value other than zero, so the check below proves that the call cleared it, on
  // failure too.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  EXPECT_EQ(handle, 0U);
  // When the size is 0 the second call still gets 64 bytes, so it can't fail merely for want of a
  // buffer.
  std::vector<std::uint8_t> block(std::max<DWORD>(size, 64), 0xCD);
  const BOOL read = GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()),
                                        block.data());
  if (!c.stillReads) {
    EXPECT_EQ(size, 0U);
    EXPECT_EQ(read, FALSE);
    return;
  }
  ASSERT_NE(size, 0U);
  ASSERT_EQ(read, TRUE);
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\CompanyName"), "Acme");
  EXPECT_EQ(QueryFixed(block).dwSignature, 0xFEEF04BDU);
}

INSTANTIATE_TEST_SUITE_P(Corruptions, VersionCorruption, ::testing::ValuesIn(kCorruptions),
                         CaseName{});

// Lies inside the block: the walk is confined to the bytes really there.
TEST_F(VersionFiles, ChildLengthsBoundedByParentAndData) {
  // The order matters: CompanyName is the string whose length is falsified, and ProductName shows
  // whether the walk gets past it.
  VersionResource r = TypicalVersion({{"CompanyName", "Acme"}, {"ProductName", "Pano"}});
  Bytes raw = BuildVersionBlock(r);
  // The first string's wLength claims the rest of the block and more.
  const std::u16string key = u"CompanyName";
  Bytes keyBytes;
  // Keys are stored as UTF-16 with the low byte first, so 'C' becomes 43 00.
  for (const char16_t unit : key) {
    keyBytes.push_back(static_cast<std::uint8_t>(unit));
    keyBytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  const auto found = std::search(raw.begin(), raw.end(), keyBytes.begin(), keyBytes.end());
  ASSERT_NE(found, raw.end());
  // The key follows wLength, wValueLength and wType, two bytes each, so stepping back six bytes
  // lands on the string's wLength.
  const auto header = static_cast<std::uint64_t>(found - raw.begin()) - 6;
  // 0 would never advance the walk, 3 is shorter than the six-byte header, and 0xFFFF reaches
  // beyond the parent and the data.
  for (const std::uint16_t lie : {std::uint16_t{0}, std::uint16_t{3}, std::uint16_t{0xFFFF}}) {
    Bytes copy = raw;
    PatchU16(copy, header, lie);
    PeImage image;
    image.versions.push_back({0x0409, 1, copy});
    auto block = LoadBlock(Write("lie.dll", BuildPe(image)));
    ASSERT_TRUE(block.has_value()) << lie;
    // A zero or too-short length ends the walk of that table; the record stays.
    EXPECT_EQ(QueryFixed(*block).dwSignature, 0xFEEF04BDU);
    // Lost with every lie: 0 and 3 stop the walk before it, while 0xFFFF, cut to the parent's end,
    // makes the first string cover it.
    EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\ProductName"), std::nullopt) << lie;
    const auto company = QueryText(*block, "\\StringFileInfo\\040904b0\\CompanyName");
    EXPECT_EQ(company, lie == 0xFFFF ? std::optional<std::string>("Acme") : std::nullopt) << lie;
  }
}

}  // namespace
}  // namespace gpvi::test
