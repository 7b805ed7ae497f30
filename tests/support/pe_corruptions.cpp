// SPDX-License-Identifier: MIT
#include "support/pe_corruptions.h"

namespace gpvi::test {
namespace {

using Outcome = CorruptionOutcome;
using Patch = std::function<void(Bytes&, const PeLayout&)>;

// A layout offset as an index into the file's bytes (32-bit hosts build this too).
std::size_t Index(std::uint64_t offset) { return static_cast<std::size_t>(offset); }
// Dereferences an optional that the writer fills only for an image with a resource section, so a
// row that uses it must keep that section.
std::uint64_t Rsrc(const PeLayout& l) { return *l.resourceSectionHeader; }
// File offset of the version block's first byte, which is the root node's 16-bit length.
// BuildCorruptedPe writes a single version, hence index 0.
std::uint64_t Block(const PeLayout& l) { return l.versions[0].data; }
// Directory entries count offsets from the root directory, not from the start of the file. With
// the types 3, 16 and 24 the root takes 16 + 3 * 8 = 40 bytes and the directory of type 3 takes
// 24, so the version's directory gives 64. The offset must not lie before the root, or the
// subtraction wraps.
std::uint32_t RelativeToResources(const PeLayout& l, std::uint64_t offset) {
  return static_cast<std::uint32_t>(offset - l.rootDirectory);
}

PeCorruption Patched(const char* name, Outcome outcome, Patch patch,
                     PeFormat format = PeFormat::Pe32) {
  // An empty shape leaves the resource as it is; the patch works on the finished bytes.
  return {name, outcome, std::move(patch), nullptr, format};
}

PeCorruption Shaped(const char* name, Outcome outcome,
                    std::function<void(VersionResource&)> shape) {
  // The change goes in before the block is written, so lengths and offsets around it are counted
  // anew. A null shape as well gives a row without any damage, the control case.
  return {name, outcome, nullptr, std::move(shape)};
}

PeCorruption RefusedOnWindows(PeCorruption row) {
  // The row comes in by value, so the flag lands on the copy that goes into the table. The outcome
  // stays that of the bounded reads on Linux.
  row.refusedOnWindows = true;
  return row;
}

Patch DataSize(std::uint32_t size) {
  // Changes the claimed size alone; the block's bytes and all that follows stay where they are.
  // The size is captured by value, since the patch runs long after this call has returned.
  return [size](Bytes& b, const PeLayout& l) {
    PatchU32(b, l.versions[0].dataEntry + kDataEntrySizeField, size);
  };
}

Patch DataRva(std::uint32_t rva) {
  // The RVA is the first field of a data entry, so no field offset is added.
  return [rva](Bytes& b, const PeLayout& l) { PatchU32(b, l.versions[0].dataEntry, rva); };
}

std::uint32_t SizeOfImage(const Bytes& b, const PeLayout& l) {
  // Read back from the bytes so that rows can aim relative to the image's real end. In these files
  // the optional header starts at 0x98 (0x80, a signature of 4 bytes, a COFF header of 20), which
  // puts the field at 0xD0. It is stored low byte first.
  const std::size_t at = Index(l.optionalHeader + kSizeOfImageField);
  return std::uint32_t{b.at(at)} | (std::uint32_t{b.at(at + 1)} << 8U) |
         (std::uint32_t{b.at(at + 2)} << 16U) | (std::uint32_t{b.at(at + 3)} << 24U);
}

}  // namespace

VersionResource CorruptionBaseResource() {
  // The two numbers pack four 16-bit parts, high half first: 0x00070002 is 7.2 and 11 is 0.11,
  // together 7.2.0.11. FileVersion must stay the first string, because the shapes below reach it
  // as strings[0].
  return TypicalVersion({{"FileVersion", kCorruptionFileVersion}, {"ProductName", "Pano"}},
                        0x00070002, 11);
}

Bytes BuildCorruptedPe(const PeCorruption& row) {
  VersionResource resource = CorruptionBaseResource();
  // Shape acts before the block is serialised and corrupt after the whole file is built; a row may
  // have either, or neither.
  if (row.shape) row.shape(resource);
  PeImage image;
  image.format = row.format;
  // Icons and a manifest before the version, as real programs have them.
  image.otherResourceTypes = {3, 24};
  // US English (0x0409) under name ID 1, the sole version in the file, so every patch can go
  // through versions[0].
  image.versions.push_back({0x0409, 1, BuildVersionBlock(resource)});
  BuiltPe built = BuildPeWithLayout(image);
  // The layout describes the file before any damage. A patch that shortens the bytes leaves it
  // stale, and PatchU16 and PatchU32 throw if an offset no longer fits.
  if (row.corrupt) row.corrupt(built.bytes, built.layout);
  return built.bytes;
}

const std::vector<PeCorruption>& PeCorruptions() {
  // Built on the first call and kept until the program ends, so callers may hold references to
  // rows.
  static const std::vector<PeCorruption> rows = {
      Shaped("Typical", Outcome::Reads, nullptr),

      // Cut short.
      Patched("Empty", Outcome::Fails, [](Bytes& b, const PeLayout&) { b.clear(); }),
      Patched("OneByte", Outcome::Fails, [](Bytes& b, const PeLayout&) { b.resize(1); }),
      Patched("DosHeaderOnly", Outcome::Fails, [](Bytes& b, const PeLayout&) { b.resize(0x40); }),
      Patched("HeadersOnly", Outcome::Fails, [](Bytes& b, const PeLayout&) { b.resize(0x200); }),
      Patched("CutInDirectory", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { b.resize(Index(*l.versionTypeDirectory + 10)); }),
      Patched("CutInBlock", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { b.resize(Index(Block(l) + 1)); }),

      // Headers.
      Patched("NotMz", Outcome::Fails, [](Bytes& b, const PeLayout&) { b[0] = 'X'; }),
      Patched("ELfanewPastEnd", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // The header offset points 0x100 bytes behind the end of the file.
                PatchU32(b, l.eLfanewField, static_cast<std::uint32_t>(l.fileSize + 0x100));
              }),
      Patched("ELfanewNearTheTop", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU32(b, l.eLfanewField, 0xFFFFFFF0); }),
      Patched("ELfanewAllOnes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU32(b, l.eLfanewField, 0xFFFFFFFF); }),
      Patched("ELfanewAtLastBytes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // Only two of the signature's four bytes would lie inside the file, so a check of
                // the start offset alone does not catch this.
                PatchU32(b, l.eLfanewField, static_cast<std::uint32_t>(b.size() - 2));
              }),
      Patched("NoPeSignature", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { b[Index(l.peSignature + 1)] = 'X'; }),
      Patched("RomImageMagic", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU16(b, l.optionalHeader, 0x107); }),
      Patched("OptionalHeaderTooShort", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU16(b, l.sizeOfOptionalHeaderField, 96); }),
      Patched("TwoDataDirectories", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU32(b, l.numberOfRvaAndSizesField, 2); }),
      Patched("SectionTablePastEnd", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU16(b, l.sizeOfOptionalHeaderField, 0xFFFF); }),
      Patched("SectionCountPastEnd", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // 65535 headers of 40 bytes claim about 2.6 MB of section table. The second patch
                // moves the resource RVA away from .rsrc; otherwise the intact second header would
                // answer the lookup before the excessive count mattered.
                PatchU16(b, l.numberOfSectionsField, 0xFFFF);
                PatchU32(b, l.resourceDataDirectory, 0x00F00000);
              }),
      Patched("ResourceRvaZero", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory, 0); }),
      Patched("ResourceRvaOutsideSections", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory, 0x00900000); }),
      Patched("ResourceRvaAllOnes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU32(b, l.resourceDataDirectory, 0xFFFFFFFF); }),
      Patched("ResourceSizeAllOnes", Outcome::Reads,
              [](Bytes& b, const PeLayout& l) {
                // The size follows the RVA in the data directory. The true answers are expected,
                // so the reading must not depend on this claim.
                PatchU32(b, l.resourceDataDirectory + 4, 0xFFFFFFFF);
              }),
      // The loader takes the file's machine as it comes for an image read as data.
      Patched("MachineArm64", Outcome::Reads,
              [](Bytes& b, const PeLayout& l) { PatchU16(b, l.coffHeader, 0xAA64); }),
      // Sizes the data never read need, which Windows' functions would map.
      RefusedOnWindows(Patched("SizeOfImage3GiB", Outcome::Reads,
                               [](Bytes& b, const PeLayout& l) {
                                 PatchU32(b, l.optionalHeader + kSizeOfImageField, 0xC0000000U);
                               })),
      RefusedOnWindows(Patched("SectionVirtualSize1GiB", Outcome::Reads,
                               [](Bytes& b, const PeLayout& l) {
                                 PatchU32(b, Rsrc(l) + kSectionVirtualSize, 0x40000000U);
                                 // The image size grows along with the section so that the two
                                 // headers still agree: a section at 0x2000 would now end at
                                 // 0x40002000.
                                 PatchU32(b, l.optionalHeader + kSizeOfImageField,
                                          l.resourceSectionRva + 0x40000000U);
                               })),

      // Sections. The first section holding an RVA maps it, as the loader
      // does for an image read as data.
      Patched("SectionRawPointerAllOnes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                PatchU32(b, Rsrc(l) + kSectionPointerToRawData, 0xFFFFFFFF);
              }),
      // Raw data running past the end of the file count only up to the end.
      // Windows' functions refuse to map such an image at all.
      RefusedOnWindows(Patched("SectionRawSizeAllOnes", Outcome::Reads,
                               [](Bytes& b, const PeLayout& l) {
                                 // A section's end computed in 32 bits would wrap here: raw offset
                                 // 0x400 plus 0xFFFFFFFF gives 0x3FF, below its own start.
                                 PatchU32(b, Rsrc(l) + kSectionSizeOfRawData, 0xFFFFFFFF);
                               })),
      Patched("SectionAddressAllOnes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // The data directory keeps the old RVA, which this section no longer covers, so
                // the lookup finds no section for it.
                PatchU32(b, Rsrc(l) + kSectionVirtualAddress, 0xFFFFFFFF);
              }),
      // .text claims the resources' RVAs, holding zeros there.
      Patched("OverlappingSectionFirstWithoutResources", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // .text comes first in the table, so its claim wins and the root directory is read
                // from .text's raw bytes.
                PatchU32(b, l.sectionTable + kSectionVirtualAddress, l.resourceSectionRva);
                // .text is written with a virtual size of 0x10, which would cover no more than the
                // directory's header; a full page takes in its entries too.
                PatchU32(b, l.sectionTable + kSectionVirtualSize, 0x1000);
              }),
      Patched("OverlappingSectionSameBytes", Outcome::Reads,
              [](Bytes& b, const PeLayout& l) {
                // With the whole header copied, both sections name the same RVAs and the same raw
                // bytes, so taking the first match still reaches the real resources.
                for (std::uint64_t i = 0; i < kSectionHeaderSize; ++i) {
                  b[Index(l.sectionTable + i)] = b[Index(Rsrc(l) + i)];
                }
              }),

      // The resource directory: every step must find a subdirectory, so
      // loops cost at most three directory reads.
      Patched("TypeCountPastSection", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // 65535 entries of 8 bytes need 524,280 bytes. The version's own entry still lies
                // near the front, yet the row must fail: the count is held against the section as
                // a whole.
                PatchU16(b, l.rootDirectory + kDirectoryIdCount, 0xFFFF);
              }),
      Patched("NameCountPastSection", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // Named entries stand before the ID entries, so this count pushes the IDs 524,280
                // bytes further on, out of the section.
                PatchU16(b, *l.versionTypeDirectory + kDirectoryNamedCount, 0xFFFF);
              }),
      Patched("TypeEntryLoopsToRoot", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // The top bit marks a subdirectory and the offset 0 is the root. Read as the name
                // level, the root leads to a type's directory read as the language level, and each
                // entry there is a subdirectory where data is due.
                PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0x80000000U);
              }),
      Patched("NameEntryLoopsToItsDirectory", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // The type's directory is read a second time, as the language level; its entries
                // are subdirectories, not data.
                PatchU32(b, l.versions[0].nameEntry + kEntryOffsetField,
                         0x80000000U | RelativeToResources(l, *l.versionTypeDirectory));
              }),
      Patched("LanguageEntryLoopsToItsDirectory", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // The language level must lead to a data entry, but the top bit now says
                // subdirectory.
                PatchU32(b, l.versions[0].languageEntry + kEntryOffsetField,
                         0x80000000U | RelativeToResources(l, l.versions[0].languageDirectory));
              }),
      Patched("TypeEntryIsData", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // Without the top bit the entry claims to be data, one level below the root, where
                // only a subdirectory will do.
                PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0);
              }),
      Patched("TypeEntryOffsetAllOnes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // Top bit set and offset 0x7FFFFFFF, the largest an entry can hold.
                PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0xFFFFFFFF);
              }),
      Patched("NameEntryOffsetAllOnes", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                PatchU32(b, l.versions[0].nameEntry + kEntryOffsetField, 0xFFFFFFFF);
              }),
      Patched("DataEntryPastSection", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // The top bit is clear, as it should be for data, so only the bounds check can
                // refuse this. The entry's 16 bytes would end at 0x80000000, one more than a
                // signed 32-bit number holds.
                PatchU32(b, l.versions[0].languageEntry + kEntryOffsetField, 0x7FFFFFF0);
              }),
      // The language directory itself 2 GiB past the section.
      Patched("LanguageDirectoryPastSection", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                PatchU32(b, l.versions[0].nameEntry + kEntryOffsetField, 0xFFFFFFF0);
              }),
      // Data RVAs the section table maps nowhere, or only to the image's last bytes.
      Patched("DataRvaAllOnes", Outcome::Fails, DataRva(0xFFFFFFFF)),
      Patched("DataRvaHighBit", Outcome::Fails, DataRva(0x80000000)),
      Patched("DataRvaPastImage", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                PatchU32(b, l.versions[0].dataEntry, SizeOfImage(b, l) + 0x1000);
              }),
      Patched("DataRva32BeforeImageEnd", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) {
                // 32 bytes cannot hold even the root's header and key: three 16-bit fields and the
                // 16 units of "VS_VERSION_INFO" with its terminator take 38.
                PatchU32(b, l.versions[0].dataEntry, SizeOfImage(b, l) - 32);
              }),
      // A size beyond the section is cut to it on Linux; the block's own
      // length rules. On Windows the system's functions copy and double
      // what the entry claims, so the DLL refuses such sizes.
      RefusedOnWindows(Patched("DataSizeAllOnes", Outcome::Reads, DataSize(0xFFFFFFFF))),
      RefusedOnWindows(Patched("DataSizeHighBit", Outcome::Reads, DataSize(0x80000000))),
      RefusedOnWindows(Patched("DataSizeLargestSigned", Outcome::Reads, DataSize(0x7FFFFFFF))),
      RefusedOnWindows(Patched("DataSize256MiB", Outcome::Reads, DataSize(0x10000000))),
      RefusedOnWindows(Patched("DataSize1MiB", Outcome::Reads, DataSize(0x100000))),
      Patched("DataSizeBelowHeader", Outcome::Fails, DataSize(4)),
      Patched("DataSizeZero", Outcome::Fails, DataSize(0)),

      // The version block.
      Patched("RootLengthZero", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 0); }),
      Patched("RootLengthBelowHeader", Outcome::Fails,
              [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 5); }),
      // A root longer than the data: Windows' functions would write their
      // 8-bit copies of the texts behind the buffer, at the claimed length.
      RefusedOnWindows(Patched("RootLengthAllOnes", Outcome::Reads,
                               [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 0xFFFF); })),
      RefusedOnWindows(Patched("RootLengthAllOnesPe32Plus", Outcome::Reads,
                               [](Bytes& b, const PeLayout& l) { PatchU16(b, Block(l), 0xFFFF); },
                               PeFormat::Pe32Plus)),
      RefusedOnWindows(Shaped("RootLength2KiBOverData", Outcome::Reads,
                              [](VersionResource& r) {
                                // The true size is taken from a fresh base resource, so the claim
                                // stays exactly 2048 bytes too long if the typical strings change.
                                r.rootLengthOverride = static_cast<std::uint16_t>(
                                    BuildVersionBlock(CorruptionBaseResource()).size() + 2048);
                              })),
      // One byte short cuts the last value, the translation, to 3 bytes.
      Shaped("RootLengthOneShort", Outcome::NoTranslation,
             [](VersionResource& r) {
               r.rootLengthOverride =
                   static_cast<std::uint16_t>(BuildVersionBlock(CorruptionBaseResource()).size() - 1);
             }),
      Shaped("RootValueShorterThanTheRecord", Outcome::NoRecord,
             [](VersionResource& r) { r.fixedValueLength = 20; }),
      Shaped("ValueWithoutTerminator", Outcome::Reads,
             [](VersionResource& r) { r.stringTables[0].strings[0].omitTerminator = true; }),
      Shaped("ValueLengthAllOnesWithoutTerminator", Outcome::Reads,
             [](VersionResource& r) {
               r.stringTables[0].strings[0].omitTerminator = true;
               // 65535 units would be 131,070 bytes. With no terminator either, only the string
               // node's own length ends the value.
               r.stringTables[0].strings[0].valueLengthOverride = 0xFFFF;
             }),
      Shaped("TranslationTableOf10000", Outcome::Reads,
             [](VersionResource& r) {
               // 40,000 bytes of pairs, still within the 16-bit length fields. Each pair holds
               // language 0x0409 in its low half and code page 0x04B0 in its high half, the
               // "040904b0" of the string table's name.
               r.translations = std::vector<std::uint32_t>(10000, 0x04B00409);
             }),
  };
  return rows;
}

}  // namespace gpvi::test
