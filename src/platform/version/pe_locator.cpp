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

struct SectionTable {
  std::uint64_t offset = 0;
  std::uint32_t count = 0;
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
    trace::Report([&](auto& o) {
      o.VersionResourceChosen(languages.Count(), wanted, entry->id, why);
    });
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

std::optional<SectionTable> ReadHeaders(FileSource& source, std::uint32_t& resourceRva) {
  using trace::WalkStop;
  const auto peOffset = LocatePeSignature(source);
  if (!peOffset) return Stopped(WalkStop::kNotImage);
  const std::uint64_t coff = std::uint64_t{*peOffset} + 4;
  const auto sectionCount = source.U16(coff + 2);
  const auto optionalSize = source.U16(coff + 16);
  if (!sectionCount || !optionalSize) return Stopped(WalkStop::kDamagedHeaders);
  const std::uint64_t optional = coff + 20;
  const auto magic = source.U16(optional);
  std::uint64_t countField = 0;
  if (magic == kPe32Magic) {
    countField = 92;
  } else if (magic == kPe32PlusMagic) {
    countField = 108;
  } else {
    return Stopped(WalkStop::kDamagedHeaders);
  }
  const auto directoryCount = source.U32(optional + countField);
  const std::uint64_t resourceField = countField + 4 + std::uint64_t{kResourceDirectoryIndex} * 8;
  if (!directoryCount || *directoryCount <= kResourceDirectoryIndex ||
      resourceField + 8 > *optionalSize) {
    return Stopped(WalkStop::kNoResources);
  }
  const auto rva = source.U32(optional + resourceField);
  if (!rva || *rva == 0) return Stopped(WalkStop::kNoResources);
  resourceRva = *rva;
  return SectionTable{optional + *optionalSize, *sectionCount};
}

}  // namespace

std::optional<ResourceExtent> LocateVersionResource(FileSource& source, LanguageSource language) {
  std::uint32_t resourceRva = 0;
  const auto sections = ReadHeaders(source, resourceRva);
  if (!sections) return std::nullopt;
  using trace::WalkStop;
  const auto resources = MapRva(source, *sections, resourceRva);
  if (!resources) return Stopped(WalkStop::kNoResources);

  // Exactly three levels; each step must find a subdirectory, so a loop in
  // the directory can cost at most three directory reads.
  const auto types = Directory::At(source, *resources, 0);
  if (!types) return Stopped(WalkStop::kNoResources);
  const auto typeEntry = FindId(source, *types, kVersionResourceType);
  if (!typeEntry) return Stopped(WalkStop::kNoVersionResource);
  const auto names = Descend(source, *resources, *typeEntry);
  if (!names || names->Count() == 0) return Stopped(WalkStop::kDamagedResource);
  auto nameEntry = FindId(source, *names, kVersionResourceName);
  if (!nameEntry) nameEntry = names->Get(source, 0);
  if (!nameEntry) return Stopped(WalkStop::kDamagedResource);
  const auto languages = Descend(source, *resources, *nameEntry);
  if (!languages) return Stopped(WalkStop::kDamagedResource);
  const auto languageEntry = ChooseLanguage(source, *languages, language);
  if (!languageEntry || (languageEntry->target & kSubdirectoryBit) != 0) {
    return Stopped(WalkStop::kDamagedResource);
  }

  const std::uint32_t dataEntry = languageEntry->target;
  if (dataEntry > resources->available || resources->available - dataEntry < 16) {
    return Stopped(WalkStop::kDamagedResource);
  }
  const auto data = source.Read(resources->offset + dataEntry, 16);
  if (!data) return Stopped(WalkStop::kDamagedResource);
  const std::uint32_t dataRva = *data->U32(0);
  const std::uint32_t dataSize = *data->U32(4);
  const auto mapped = MapRva(source, *sections, dataRva);
  if (!mapped) return Stopped(WalkStop::kDamagedResource);
  const std::uint64_t length = std::min<std::uint64_t>(dataSize, mapped->available);
  return ResourceExtent{mapped->offset, static_cast<std::uint32_t>(length)};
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
