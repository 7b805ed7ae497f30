// SPDX-License-Identifier: MIT
#include "platform/version/pe_locator.h"

#include <algorithm>

#include "platform/trace.h"
#include "platform/version/version_block.h"

namespace gpvi::version {
namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000U;
constexpr std::uint64_t kDirectoryHeader = 16;
constexpr std::uint64_t kDirectoryEntry = 8;
constexpr std::uint64_t kSectionHeader = 40;
constexpr std::uint64_t kSizeOfImageField = 56;
constexpr std::uint64_t kDataEntry = 16;

struct SectionTable {
  std::uint64_t offset = 0;
  std::uint32_t count = 0;
  std::uint32_t sizeOfImage = 0;
};

struct Mapped {
  std::uint64_t offset = 0;     // in the file
  std::uint64_t available = 0;  // bytes of the section's raw data from there
};

// The file offset of an RVA through the first section whose raw data hold
// it, as the loader does for images read as data files. Raw data running
// past the end of the file are found missing when they are read.
std::optional<Mapped> MapRva(FileSource& source, const SectionTable& table, std::uint32_t rva) {
  for (std::uint32_t i = 0; i < table.count; ++i) {
    const std::uint64_t header = table.offset + i * kSectionHeader;
    const auto section = source.Read(header, kSectionHeader);
    if (!section) return std::nullopt;
    const std::uint32_t virtualAddress = *section->U32(12);
    const std::uint32_t rawSize = *section->U32(16);
    const std::uint32_t rawPointer = *section->U32(20);
    if (rva < virtualAddress || rva - virtualAddress >= rawSize) continue;
    const std::uint64_t offset = std::uint64_t{rawPointer} + (rva - virtualAddress);
    return Mapped{offset, std::uint64_t{rawPointer} + rawSize - offset};
  }
  return std::nullopt;
}

struct Entry {
  std::uint32_t id = 0;
  std::uint32_t target = 0;  // offset from the resource directory, flag bit kept
};

// One directory: its entries, checked against the resource section as a
// whole before any is read.
class Directory {
 public:
  static std::optional<Directory> At(FileSource& source, const Mapped& resources,
                                     std::uint32_t offset) {
    if (offset > resources.available ||
        resources.available - offset < kDirectoryHeader) {
      return std::nullopt;
    }
    const auto header = source.Read(resources.offset + offset, kDirectoryHeader);
    if (!header) return std::nullopt;
    const std::uint64_t count = std::uint64_t{*header->U16(12)} + *header->U16(14);
    if (count * kDirectoryEntry > resources.available - offset - kDirectoryHeader) {
      return std::nullopt;
    }
    return Directory(resources.offset + offset + kDirectoryHeader, count);
  }

  [[nodiscard]] std::uint64_t Count() const { return count_; }
  std::optional<Entry> Get(FileSource& source, std::uint64_t index) const {
    const auto bytes = source.Read(first_ + index * kDirectoryEntry, kDirectoryEntry);
    if (!bytes) return std::nullopt;
    return Entry{*bytes->U32(0), *bytes->U32(4)};
  }

 private:
  Directory(std::uint64_t first, std::uint64_t count) : first_(first), count_(count) {}
  std::uint64_t first_;
  std::uint64_t count_;
};

// The subdirectory an entry points to; a data entry where a directory
// belongs ends the walk.
std::optional<Directory> Descend(FileSource& source, const Mapped& resources, const Entry& entry) {
  if ((entry.target & kSubdirectoryBit) == 0) return std::nullopt;
  return Directory::At(source, resources, entry.target & ~kSubdirectoryBit);
}

// An ID entry with this ID; named entries (high bit of the name set) never match.
std::optional<Entry> FindId(FileSource& source, const Directory& directory, std::uint32_t id) {
  for (std::uint64_t i = 0; i < directory.Count(); ++i) {
    const auto entry = directory.Get(source, i);
    if (!entry) return std::nullopt;
    if (entry->id == id) return entry;
  }
  return std::nullopt;
}

// Tells which resource was chosen, and why.
std::optional<Entry> Chosen(std::optional<Entry> entry, const Directory& languages,
                            std::uint16_t wanted, trace::LanguageChoice why) {
  if (entry) {
    trace::Tell<&trace::Road::VersionResourceChosen>(languages.Count(), std::uint32_t{wanted},
                                                     entry->id, why);
  }
  return entry;
}

std::optional<Entry> ChooseLanguage(FileSource& source, const Directory& languages,
                                    LanguageSource language) {
  using trace::LanguageChoice;
  constexpr std::uint32_t kPrimaryMask = 0x3FF;
  // One resource is the answer whatever the language: it is not asked for.
  if (languages.Count() == 1) {
    return Chosen(languages.Get(source, 0), languages, 0, LanguageChoice::kOnlyOne);
  }
  const std::uint16_t wanted = language();
  std::optional<Entry> samePrimary;
  std::optional<Entry> neutral;
  std::optional<Entry> first;
  for (std::uint64_t i = 0; i < languages.Count(); ++i) {
    const auto entry = languages.Get(source, i);
    if (!entry) return std::nullopt;
    if (entry->id == wanted) return Chosen(entry, languages, wanted, LanguageChoice::kExact);
    const bool numeric = entry->id <= 0xFFFF;
    const std::uint32_t primary = entry->id & kPrimaryMask;
    if (!samePrimary && numeric && primary == (wanted & kPrimaryMask)) samePrimary = entry;
    if (!neutral && numeric && primary == 0) neutral = entry;
    if (!first) first = entry;
  }
  if (samePrimary) return Chosen(samePrimary, languages, wanted, LanguageChoice::kSamePrimary);
  if (neutral) return Chosen(neutral, languages, wanted, LanguageChoice::kNeutral);
  return Chosen(first, languages, wanted, LanguageChoice::kFirst);
}

// Nothing, after telling where the walk stopped.
std::nullopt_t Stopped(trace::WalkStop where) {
  trace::Report([&](auto& o) { o.WalkStopped(where); });
  return std::nullopt;
}

// The file offset of the PE signature ("PE\0\0") that e_lfanew (at 0x3C) of
// the MS-DOS header ("MZ") points at: what makes a file an image at all.
std::optional<std::uint32_t> LocatePeSignature(FileSource& source) {
  if (source.U16(0) != kDosMagic) return std::nullopt;
  const auto peOffset = source.U32(0x3C);
  if (!peOffset || source.U32(*peOffset) != kPeSignature) return std::nullopt;
  return peOffset;
}

// Nothing, with where the walk stopped.
std::nullopt_t StopAt(trace::WalkStop& stop, trace::WalkStop where) {
  stop = where;
  return std::nullopt;
}

std::optional<SectionTable> ReadHeaders(FileSource& source, std::uint32_t& resourceRva,
                                        trace::WalkStop& stop) {
  using trace::WalkStop;
  const auto peOffset = LocatePeSignature(source);
  if (!peOffset) return StopAt(stop, WalkStop::kNotImage);
  const std::uint64_t coff = std::uint64_t{*peOffset} + 4;
  const auto sectionCount = source.U16(coff + 2);
  const auto optionalSize = source.U16(coff + 16);
  if (!sectionCount || !optionalSize) return StopAt(stop, WalkStop::kDamagedHeaders);
  const std::uint64_t optional = coff + 20;
  const auto magic = source.U16(optional);
  std::uint64_t countField = 0;
  if (magic == kPe32Magic) {
    countField = 92;
  } else if (magic == kPe32PlusMagic) {
    countField = 108;
  } else {
    return StopAt(stop, WalkStop::kDamagedHeaders);
  }
  const auto directoryCount = source.U32(optional + countField);
  const std::uint64_t resourceField = countField + 4 + std::uint64_t{kResourceDirectoryIndex} * 8;
  if (!directoryCount || *directoryCount <= kResourceDirectoryIndex ||
      resourceField + 8 > *optionalSize) {
    return StopAt(stop, WalkStop::kNoResources);
  }
  const auto rva = source.U32(optional + resourceField);
  if (!rva || *rva == 0) return StopAt(stop, WalkStop::kNoResources);
  resourceRva = *rva;
  const auto sizeOfImage = source.U32(optional + kSizeOfImageField);
  return SectionTable{optional + *optionalSize, *sectionCount, sizeOfImage.value_or(0)};
}

// The road to the version resource's language directory, shared by the
// locator and the check.
struct VersionRoad {
  SectionTable sections;
  Mapped resources;
  std::optional<Directory> languages;
};

}  // namespace

namespace {

// The locator follows the first name of type 16 when there is no name 1, as
// Windows' resource search does not; the check follows only what the
// system's version functions read, and stops at an image they would map at
// great cost.
enum class WalkMode { kLocate, kCheck };

bool ImageSizeFits(FileSource& source, const SectionTable& sections);

// Headers, resource section and directories down to the version resource's
// languages. Nothing, with `stop` set, when the road breaks; in the check, a
// road without `languages` where type 16 has no name 1.
std::optional<VersionRoad> WalkToLanguages(FileSource& source, WalkMode mode,
                                           trace::WalkStop& stop) {
  using trace::WalkStop;
  std::uint32_t resourceRva = 0;
  const auto sections = ReadHeaders(source, resourceRva, stop);
  if (!sections) return std::nullopt;
  if (mode == WalkMode::kCheck && !ImageSizeFits(source, *sections)) {
    return StopAt(stop, WalkStop::kImageTooLarge);
  }
  const auto resources = MapRva(source, *sections, resourceRva);
  if (!resources) return StopAt(stop, WalkStop::kNoResources);
  VersionRoad road{*sections, *resources, std::nullopt};

  // Exactly three levels; each step must find a subdirectory, so a loop in
  // the directory can cost at most three directory reads.
  const auto types = Directory::At(source, *resources, 0);
  if (!types) return StopAt(stop, WalkStop::kNoResources);
  const auto typeEntry = FindId(source, *types, kVersionResourceType);
  if (!typeEntry) return StopAt(stop, WalkStop::kNoVersionResource);
  const auto names = Descend(source, *resources, *typeEntry);
  if (!names || names->Count() == 0) return StopAt(stop, WalkStop::kDamagedResource);
  auto nameEntry = FindId(source, *names, kVersionResourceName);
  if (!nameEntry && mode == WalkMode::kCheck) return road;
  if (!nameEntry) nameEntry = names->Get(source, 0);
  if (!nameEntry) return StopAt(stop, WalkStop::kDamagedResource);
  road.languages = Descend(source, *resources, *nameEntry);
  if (!road.languages) return StopAt(stop, WalkStop::kDamagedResource);
  return road;
}

// A language entry's data entry: its RVA and Size, read inside the section.
struct DataEntry {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

std::optional<DataEntry> ReadDataEntry(FileSource& source, const Mapped& resources,
                                       const Entry& language) {
  if ((language.target & kSubdirectoryBit) != 0) return std::nullopt;
  const std::uint32_t at = language.target;
  if (at > resources.available || resources.available - at < kDataEntry) return std::nullopt;
  const auto data = source.Read(resources.offset + at, kDataEntry);
  if (!data) return std::nullopt;
  return DataEntry{*data->U32(0), *data->U32(4)};
}

// Whether Windows' functions may copy and double the bytes a data entry
// names: inside the image as mapped, present in the file, and a Size whose
// 8-bit form, 2 x Size + 4 bytes, fits 32 bits.
bool DataFits(FileSource& source, const SectionTable& sections, const DataEntry& data) {
  constexpr std::uint64_t kLargestSize = (0xFFFFFFFFULL - 4) / 2;
  if (data.size > kLargestSize) return false;
  if (std::uint64_t{data.rva} + data.size > sections.sizeOfImage) return false;
  const auto mapped = MapRva(source, sections, data.rva);
  const auto size = source.KnownSize();
  return mapped && size && mapped->offset + data.size <= *size;
}

// Whether the image is one Windows' functions may map whole.
bool ImageSizeFits(FileSource& source, const SectionTable& sections) {
  if (sections.sizeOfImage > kLargestImage) return false;
  for (std::uint32_t i = 0; i < sections.count; ++i) {
    const auto virtualSize = source.U32(sections.offset + i * kSectionHeader + 8);
    // A table cut short is the walk's to judge; a size read must fit.
    if (!virtualSize) return true;
    if (*virtualSize > kLargestImage) return false;
  }
  return true;
}

}  // namespace

std::optional<ResourceExtent> LocateVersionResource(FileSource& source, LanguageSource language) {
  using trace::WalkStop;
  WalkStop stop{};
  const auto road = WalkToLanguages(source, WalkMode::kLocate, stop);
  if (!road) return Stopped(stop);
  if (!road->languages) return Stopped(WalkStop::kNoVersionResource);
  const auto languageEntry = ChooseLanguage(source, *road->languages, language);
  if (!languageEntry) return Stopped(WalkStop::kDamagedResource);
  const auto data = ReadDataEntry(source, road->resources, *languageEntry);
  if (!data) return Stopped(WalkStop::kDamagedResource);
  const auto mapped = MapRva(source, road->sections, data->rva);
  if (!mapped) return Stopped(WalkStop::kDamagedResource);
  const std::uint64_t length = std::min<std::uint64_t>(data->size, mapped->available);
  return ResourceExtent{mapped->offset, static_cast<std::uint32_t>(length)};
}

std::optional<trace::WalkStop> CheckVersionResources(FileSource& source) {
  using trace::WalkStop;
  WalkStop stop{};
  const auto road = WalkToLanguages(source, WalkMode::kCheck, stop);
  if (!road) {
    // No image, or one whose headers or resources the functions find as
    // damaged or missing as the walk does: theirs to answer. Directories
    // broken on the road to the version resource are followed by them.
    if (stop == WalkStop::kNotImage || stop == WalkStop::kDamagedResource ||
        stop == WalkStop::kImageTooLarge) {
      return stop;
    }
    return std::nullopt;
  }
  if (!road->languages) return std::nullopt;
  for (std::uint64_t i = 0; i < road->languages->Count(); ++i) {
    const auto entry = road->languages->Get(source, i);
    if (!entry) return WalkStop::kDamagedResource;
    const auto data = ReadDataEntry(source, road->resources, *entry);
    if (!data) return WalkStop::kDamagedResource;
    if (!DataFits(source, road->sections, *data)) return WalkStop::kDataOutsideImage;
  }
  return std::nullopt;
}

std::optional<ResourceExtent> LocateVersionBlock(FileSource& source, LanguageSource language) {
  auto extent = LocateVersionResource(source, language);
  if (!extent) return std::nullopt;
  if (extent->length < kNodeHeader) return Stopped(trace::WalkStop::kShortBlock);
  const auto rootLength = source.U16(extent->offset);
  if (!rootLength || *rootLength < kNodeHeader) return Stopped(trace::WalkStop::kShortBlock);
  extent->length = std::min<std::uint32_t>(extent->length, *rootLength);
  return extent;
}

}  // namespace gpvi::version
