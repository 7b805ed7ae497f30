// SPDX-License-Identifier: MIT
// Writes PE files holding version resources, from a description, so that any
// layout, quirk or corruption a test needs can be made on demand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gpvi::test {

using Bytes = std::vector<std::uint8_t>;

// The fixed version record. Defaults are what resource compilers write.
struct FixedInfo {
  std::uint32_t signature = 0xFEEF04BD;
  std::uint32_t strucVersion = 0x00010000;
  std::uint32_t fileVersionMS = 0x00010000;   // 1.0
  std::uint32_t fileVersionLS = 0;            // .0.0
  std::uint32_t productVersionMS = 0x00010000;
  std::uint32_t productVersionLS = 0;
  std::uint32_t fileFlagsMask = 0x3F;
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOS = 0x00040004;          // VOS_NT_WINDOWS32
  std::uint32_t fileType = 1;                 // VFT_APP
  std::uint32_t fileSubtype = 0;
  std::uint32_t fileDateMS = 0;
  std::uint32_t fileDateLS = 0;
};

// One key/value string. Text is UTF-8; `rawValue` (UTF-16 code units, no
// terminator) overrides it, for unpaired surrogates and the like.
struct VersionString {
  std::string key;
  std::string value;
  std::optional<std::u16string> rawValue;
  // Quirks seen in real files.
  std::optional<std::uint16_t> valueLengthOverride;  // wValueLength as stored
  bool valueLengthInBytes = false;   // wValueLength counts bytes, not characters
  bool omitTerminator = false;       // value stored without its UTF-16 NUL
  bool lengthIncludesPadding = false;  // wLength covers the trailing padding
};

struct StringTable {
  std::string name = "040904B0";  // 8 hex digits, stored as written
  std::vector<VersionString> strings;
};

// A whole VS_VERSIONINFO block.
struct VersionResource {
  std::optional<FixedInfo> fixed = FixedInfo{};  // nullopt: no root value
  // wValueLength of the root; that many bytes of the record are stored
  // (zeros after 52), so a short value is a short record. With no record the
  // root has no value and wValueLength 0.
  std::uint16_t fixedValueLength = 52;
  std::vector<StringTable> stringTables;
  // nullopt: no VarFileInfo block at all. Each entry: language | codePage << 16.
  std::optional<std::vector<std::uint32_t>> translations =
      std::vector<std::uint32_t>{0x04B00409};
  bool varFileInfoFirst = false;          // as .NET compilers write it
  bool binaryTypeOnContainers = false;    // wType 0 on StringFileInfo/VarFileInfo
  // By default every container's wLength covers the padding after its last
  // child, so lengths are multiples of 4. Set, a container ends right after
  // its last child (windres writes this; the total can be 2 mod 4) and the
  // block's bytes stop at the root's wLength.
  bool unpaddedLastChild = false;         // total length 2 mod 4
  std::optional<std::uint16_t> rootLengthOverride;  // a lying wLength
};

// Raw bytes of the VS_VERSIONINFO block.
Bytes BuildVersionBlock(const VersionResource& resource);

// One resource of type 16 in the resource directory.
struct VersionEntry {
  std::uint16_t language = 0x0409;  // the resource's own language ID
  std::uint16_t nameId = 1;
  Bytes block;                      // usually BuildVersionBlock(...)
};

enum class PeFormat { Pe32, Pe32Plus };

struct PeImage {
  PeFormat format = PeFormat::Pe32;
  std::vector<VersionEntry> versions;  // empty: no version resource
  bool resourceDirectory = true;       // false: no resource data directory
  std::string resourceSectionName = ".rsrc";
  std::uint32_t resourceSectionRva = 0x2000;
  std::uint64_t paddingBeforeResources = 0;  // bytes of a section placed first
  std::uint64_t overlayBytes = 0;           // bytes appended after the image
  // Further additions, not in the first draft of this header.
  std::optional<std::uint16_t> machine;     // default: x86 or x64 by format
  // Other resource types (3 icon, 24 manifest, ...) each with one small
  // entry, so that a reader must walk past them to find type 16.
  std::vector<std::uint16_t> otherResourceTypes;
};

// Where the writer put things, as file offsets, so that a test can corrupt
// the bytes at a named place (PatchU16/PatchU32) after BuildPeWithLayout.
struct VersionEntryLayout {
  std::uint64_t nameEntry = 0;          // its 8-byte entry in the type directory
  std::uint64_t languageDirectory = 0;  // the directory holding its language
  std::uint64_t languageEntry = 0;      // its 8-byte entry there
  std::uint64_t dataEntry = 0;          // the 16-byte data entry (RVA, size)
  std::uint64_t data = 0;               // the block itself
};

struct PeLayout {
  std::uint64_t eLfanewField = 0x3C;
  std::uint64_t peSignature = 0;         // "PE\0\0"
  std::uint64_t coffHeader = 0;
  std::uint64_t numberOfSectionsField = 0;
  std::uint64_t sizeOfOptionalHeaderField = 0;
  std::uint64_t optionalHeader = 0;      // its magic
  std::uint64_t numberOfRvaAndSizesField = 0;
  std::uint64_t resourceDataDirectory = 0;  // RVA; the size follows at +4
  std::uint64_t sectionTable = 0;
  std::uint32_t sectionCount = 0;
  std::optional<std::uint64_t> resourceSectionHeader;  // its 40-byte header
  std::uint64_t resourceSection = 0;     // file offset of its raw data
  std::uint32_t resourceSectionRva = 0;
  std::uint64_t rootDirectory = 0;       // the type-level directory
  std::optional<std::uint64_t> versionTypeEntry;  // root entry for type 16
  std::optional<std::uint64_t> versionTypeDirectory;
  std::vector<VersionEntryLayout> versions;  // in PeImage::versions order
  std::uint64_t fileSize = 0;
};

// Field offsets inside the structures above, for patches.
inline constexpr std::uint64_t kSectionVirtualSize = 8;
inline constexpr std::uint64_t kSectionVirtualAddress = 12;
inline constexpr std::uint64_t kSectionSizeOfRawData = 16;
inline constexpr std::uint64_t kSectionPointerToRawData = 20;
inline constexpr std::uint64_t kSectionHeaderSize = 40;
inline constexpr std::uint64_t kDirectoryNamedCount = 12;  // then the ID count
inline constexpr std::uint64_t kDirectoryIdCount = 14;
inline constexpr std::uint64_t kDirectoryHeaderSize = 16;
inline constexpr std::uint64_t kEntryOffsetField = 4;      // in an 8-byte entry
inline constexpr std::uint64_t kDataEntrySizeField = 4;    // after the RVA

struct BuiltPe {
  Bytes bytes;
  PeLayout layout;
};

// BuildPe with the layout; the padding and overlay are materialised as zeros,
// so keep them small here (WritePe writes big ones as holes).
BuiltPe BuildPeWithLayout(const PeImage& image);

// Little-endian patches; throw std::out_of_range past the end.
void PatchU16(Bytes& bytes, std::uint64_t offset, std::uint16_t value);
void PatchU32(Bytes& bytes, std::uint64_t offset, std::uint32_t value);

// UTF-8 to UTF-16 as the writer stores texts (bad sequences become U+FFFD).
std::u16string Utf16(const std::string& text);

Bytes BuildPe(const PeImage& image);

// A PE with one version resource built from `resource`.
Bytes BuildPeWithVersion(const VersionResource& resource,
                         PeFormat format = PeFormat::Pe32);

// A typical resource: translation 0409/04B0 and one table of these strings.
VersionResource TypicalVersion(
    std::vector<std::pair<std::string, std::string>> strings,
    std::uint32_t fileVersionMS = 0x00010000, std::uint32_t fileVersionLS = 0);

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// The bytes of the file; none when it cannot be opened.
Bytes ReadBytes(const std::filesystem::path& path);

// Writes the image with its padding section and overlay as holes, so that a
// file of gigabytes costs no disk.
void WritePe(const std::filesystem::path& path, const PeImage& image);

// The same, with the layout of what was written.
PeLayout WritePeWithLayout(const std::filesystem::path& path,
                           const PeImage& image);

}  // namespace gpvi::test
