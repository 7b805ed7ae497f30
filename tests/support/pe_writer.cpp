// SPDX-License-Identifier: MIT
// The PE and version-block writer. Lengths are counted as the resource
// compilers count them; every quirk is opt-in through the description.
#include "support/pe_writer.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace gpvi::test {
namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kHeadersSize = 0x200;
constexpr std::uint32_t kPeOffset = 0x80;
constexpr std::uint32_t kTextRva = 0x1000;
// RT_VERSION, the resource type under which Windows looks for version information.
constexpr std::uint16_t kVersionType = 16;

constexpr std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  // Rounds up and leaves multiples alone: with 0x200, 0x201 gives 0x400, 0x200 stays and 0 stays
  // 0.
  return (value + alignment - 1) / alignment * alignment;
}

// Appends little-endian fields and patches earlier ones.
class Writer {
 public:
  // Keeps a reference, so the buffer must outlive the writer. Writing starts at the buffer's
  // present end.
  explicit Writer(Bytes& out) : out_(out) {}

  [[nodiscard]] std::size_t Position() const { return out_.size(); }
  void U16(std::uint16_t v) {
    // Low byte first: 0x5A4D goes out as 4D 5A, the letters "MZ".
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Text(const std::u16string& text, bool terminate = true) {
    // Units go out as they are, so unpaired surrogates and embedded NULs survive.
    for (const char16_t unit : text) U16(static_cast<std::uint16_t>(unit));
    if (terminate) U16(0);
  }
  void Raw(const Bytes& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
  void Align(std::size_t alignment) {
    // Counts from the start of the buffer, not of the file. A version block built in its own
    // buffer stays aligned on 4 in the file because the resource section places it on a multiple
    // of 8.
    Zeros(static_cast<std::size_t>(AlignUp(out_.size(), alignment) - out_.size()));
  }
  void SetU16(std::size_t at, std::uint16_t v) { PatchU16(out_, at, v); }

 private:
  Bytes& out_;
};

// A node's header, written before its size is known.
std::size_t BeginNode(Writer& w, std::uint16_t valueLength, std::uint16_t type,
                      const std::string& key) {
  const std::size_t start = w.Position();
  // A placeholder for the node's length; EndNode fills it in through the start position returned
  // here.
  w.U16(0);
  w.U16(valueLength);
  w.U16(type);
  w.Text(Utf16(key));
  // The value, or the first child, starts on a multiple of 4. For "VS_VERSION_INFO", 6 bytes of
  // fields and 32 of key make 38, padded to 40.
  w.Align(4);
  return start;
}

void EndNode(Writer& w, std::size_t start, bool padEnd) {
  // Padding written before the length is taken counts as part of the node. Without padEnd the next
  // sibling's own Align writes those bytes, outside this node's length. The length field has 16
  // bits, so a node must stay below 64 KiB.
  if (padEnd) w.Align(4);
  w.SetU16(start, static_cast<std::uint16_t>(w.Position() - start));
}

void WriteString(Writer& w, const VersionString& s) {
  // A raw value replaces the text and skips the UTF-8 conversion, which lets a test write units
  // that no valid text would give.
  const std::u16string value = s.rawValue ? *s.rawValue : Utf16(s.value);
  const std::size_t units = value.size() + (s.omitTerminator ? 0 : 1);
  // Text lengths count UTF-16 units with the terminator, unless the quirk asks for bytes: "Pano"
  // gives 5, or 10 in bytes.
  auto valueLength = static_cast<std::uint16_t>(s.valueLengthInBytes ? units * 2 : units);
  // Changes the claim only; the units written below stay the same.
  if (s.valueLengthOverride) valueLength = *s.valueLengthOverride;
  const std::size_t start = BeginNode(w, valueLength, 1, s.key);
  w.Text(value, !s.omitTerminator);
  // ProductName with "Pano" takes 6 + 24 bytes, 2 of padding and 10 of value: its length is 42, or
  // 44 when the padding counts.
  EndNode(w, start, s.lengthIncludesPadding);
}

void WriteStringFileInfo(Writer& w, const VersionResource& r, std::uint16_t containerType) {
  const std::size_t start = BeginNode(w, 0, containerType, "StringFileInfo");
  for (const StringTable& table : r.stringTables) {
    // The node before may have ended without padding, so each child aligns its own start.
    w.Align(4);
    const std::size_t tableStart = BeginNode(w, 0, containerType, table.name);
    for (const VersionString& s : table.strings) {
      w.Align(4);
      WriteString(w, s);
    }
    // The quirk leaves the last padding out of the lengths of the table and of its container
    // alike.
    EndNode(w, tableStart, !r.unpaddedLastChild);
  }
  EndNode(w, start, !r.unpaddedLastChild);
}

void WriteVarFileInfo(Writer& w, const VersionResource& r, std::uint16_t containerType) {
  const std::size_t start = BeginNode(w, 0, containerType, "VarFileInfo");
  // The caller must have checked that translations are present.
  const auto& pairs = *r.translations;
  const std::size_t varStart =
      BeginNode(w, static_cast<std::uint16_t>(pairs.size() * 4), 0, "Translation");
  // The language is the low half and so comes first: 0x04B00409 is written as 09 04 B0 04.
  for (const std::uint32_t pair : pairs) w.U32(pair);
  EndNode(w, varStart, !r.unpaddedLastChild);
  EndNode(w, start, !r.unpaddedLastChild);
}

void WriteFixed(Writer& w, const FixedInfo& f, std::uint16_t length) {
  // The record is built on its own so that it can be cut or padded to any length. All 13 fields
  // take 52 bytes; a length of 20 keeps the first five, up to the high half of the product
  // version.
  Bytes record;
  Writer rw(record);
  for (const std::uint32_t v :
       {f.signature, f.strucVersion, f.fileVersionMS, f.fileVersionLS, f.productVersionMS,
        f.productVersionLS, f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType, f.fileSubtype,
        f.fileDateMS, f.fileDateLS}) {
    rw.U32(v);
  }
  record.resize(length, 0);
  w.Raw(record);
}

// A resource directory tree: type -> name -> language -> data.
struct Leaf {
  std::uint16_t language = 0;
  // Borrowed from the image or from the filler, which must both live until the section's bytes are
  // written.
  const Bytes* data = nullptr;
  // The version's place in the image's list, empty for filler. With it BuildSparse reports offsets
  // in the caller's order, however the tree groups the versions.
  std::optional<std::size_t> versionIndex;
  // This offset and the next are filled in by BuildResourceSection.
  std::uint64_t entry = 0;
  std::uint64_t dataOffset = 0;
};
struct NameNode {
  std::uint16_t id = 0;
  std::vector<Leaf> leaves;
  std::uint64_t directory = 0;
};
struct TypeNode {
  std::uint16_t id = 0;
  std::vector<NameNode> names;
  std::uint64_t directory = 0;
};

std::vector<TypeNode> ResourceTree(const PeImage& image, const Bytes& filler) {
  std::vector<TypeNode> types;
  for (const std::uint16_t type : image.otherResourceTypes) {
    // Each other type gets the smallest full path: one name, one language, and the filler as data.
    types.push_back({type, {NameNode{1, {Leaf{0x0409, &filler, std::nullopt, 0, 0}}, 0}}, 0});
  }
  if (!image.versions.empty()) {
    TypeNode version{kVersionType, {}, 0};
    for (std::size_t i = 0; i < image.versions.size(); ++i) {
      const VersionEntry& v = image.versions[i];
      // Versions that share a name ID become languages under one name node; a new ID opens a new
      // node.
      auto name = std::find_if(version.names.begin(), version.names.end(),
                               [&](const NameNode& n) { return n.id == v.nameId; });
      if (name == version.names.end()) {
        version.names.push_back({v.nameId, {}, 0});
        // push_back may have moved the nodes, so the iterator is taken again.
        name = version.names.end() - 1;
      }
      name->leaves.push_back({v.language, &v.block, i, 0, 0});
    }
    types.push_back(std::move(version));
  }
  // The format wants ID entries in ascending order, so 3, 24 and the version's 16 become 3, 16,
  // 24. Names and languages are not sorted: they keep the order of the description.
  std::stable_sort(types.begin(), types.end(),
                   [](const TypeNode& a, const TypeNode& b) { return a.id < b.id; });
  return types;
}

void WriteDirectory(Writer& w, std::size_t entries) {
  w.U32(0);  // characteristics
  w.U32(0);  // time stamp
  w.U32(0);  // version
  w.U16(0);  // named entries
  // All entries are counted as IDs, none as names. The fields add up to the 16 bytes that the
  // offset arithmetic takes for a header.
  w.U16(static_cast<std::uint16_t>(entries));
}

// The .rsrc section's bytes; offsets in the tree and layout are section-relative.
Bytes BuildResourceSection(std::vector<TypeNode>& types, std::uint32_t rva) {
  // The first pass only assigns offsets, the second writes, and both must walk the tree in the
  // same order with the same sizes. With one type, name and language: root at 0, type directory at
  // 24, name directory at 48, data entry at 72 and data at 88.
  std::uint64_t offset = kDirectoryHeaderSize + 8 * types.size();
  for (TypeNode& t : types) {
    t.directory = offset;
    offset += kDirectoryHeaderSize + 8 * t.names.size();
  }
  for (TypeNode& t : types) {
    for (NameNode& n : t.names) {
      n.directory = offset;
      offset += kDirectoryHeaderSize + 8 * n.leaves.size();
    }
  }
  for (TypeNode& t : types) {
    for (NameNode& n : t.names) {
      for (Leaf& l : n.leaves) {
        l.entry = offset;
        // A data entry is four 32-bit fields.
        offset += 16;
      }
    }
  }
  for (TypeNode& t : types) {
    for (NameNode& n : t.names) {
      for (Leaf& l : n.leaves) {
        // The writing pass repeats this alignment with Align(8); changing one without the other
        // would send data entries to the wrong bytes.
        offset = AlignUp(offset, 8);
        l.dataOffset = offset;
        offset += l.data->size();
      }
    }
  }

  Bytes out;
  Writer w(out);
  WriteDirectory(w, types.size());
  for (const TypeNode& t : types) {
    w.U32(t.id);
    // The top bit says that the entry leads to a subdirectory, not to data.
    w.U32(0x80000000U | static_cast<std::uint32_t>(t.directory));
  }
  for (const TypeNode& t : types) {
    WriteDirectory(w, t.names.size());
    for (const NameNode& n : t.names) {
      w.U32(n.id);
      w.U32(0x80000000U | static_cast<std::uint32_t>(n.directory));
    }
  }
  for (const TypeNode& t : types) {
    for (const NameNode& n : t.names) {
      WriteDirectory(w, n.leaves.size());
      for (const Leaf& l : n.leaves) {
        w.U32(l.language);
        // No top bit: the language level ends the tree at a data entry.
        w.U32(static_cast<std::uint32_t>(l.entry));
      }
    }
  }
  for (const TypeNode& t : types) {
    for (const NameNode& n : t.names) {
      for (const Leaf& l : n.leaves) {
        // Unlike the offsets in the directories this is an RVA, so the bytes are right only for a
        // section mapped at the rva given.
        w.U32(rva + static_cast<std::uint32_t>(l.dataOffset));
        w.U32(static_cast<std::uint32_t>(l.data->size()));
        w.U32(0);  // code page
        w.U32(0);  // reserved
      }
    }
  }
  for (const TypeNode& t : types) {
    for (const NameNode& n : t.names) {
      for (const Leaf& l : n.leaves) {
        w.Align(8);
        w.Raw(*l.data);
      }
    }
  }
  return out;
}

// Place and size in memory beside place and size in the file. The virtual size is the true one,
// the raw size is rounded up: .text has 0x10 and 0x200.
struct Section {
  std::string name;
  std::uint32_t rva = 0;
  std::uint32_t virtualSize = 0;
  std::uint32_t rawOffset = 0;
  std::uint32_t rawSize = 0;
  std::uint32_t characteristics = 0;
};

// The image as chunks of bytes at file offsets; the gaps are zeros (holes
// when written to disk).
struct SparseImage {
  // A gigabyte of padding costs no memory here, since no chunk is made for it.
  std::vector<std::pair<std::uint64_t, Bytes>> chunks;
  PeLayout layout;
};

Bytes BuildHeaders(const PeImage& image, const std::vector<Section>& sections,
                   std::uint32_t sizeOfImage, std::optional<std::size_t> resourceIndex,
                   std::uint32_t resourceSize, PeLayout& layout) {
  // The headers start the file, so each writer position recorded in the layout is also a file
  // offset.
  const bool plus = image.format == PeFormat::Pe32Plus;
  Bytes out;
  Writer w(out);
  w.U16(0x5A4D);  // "MZ"
  // Zeros up to 0x3C, where the DOS header keeps the offset of the PE signature.
  w.Zeros(0x3C - 2);
  w.U32(kPeOffset);
  w.Zeros(kPeOffset - 0x40);

  layout.peSignature = w.Position();
  w.U32(0x00004550);  // "PE\0\0"
  layout.coffHeader = w.Position();
  w.U16(image.machine.value_or(plus ? 0x8664 : 0x014C));
  layout.numberOfSectionsField = w.Position();
  w.U16(static_cast<std::uint16_t>(sections.size()));
  w.U32(0);  // time stamp
  w.U32(0);  // symbol table
  w.U32(0);  // symbols
  layout.sizeOfOptionalHeaderField = w.Position();
  // 16 data directories take 128 bytes; the fields before them take 96 in PE32 and 112 in PE32+.
  const std::uint16_t optionalSize = plus ? 240 : 224;
  w.U16(optionalSize);
  w.U16(plus ? 0x2022 : 0x2102);  // executable DLL (+ large address aware / 32-bit)

  layout.optionalHeader = w.Position();
  w.U16(plus ? 0x20B : 0x10B);
  w.U16(0x000E);           // linker version
  w.U32(kFileAlignment);   // size of code
  w.U32(0);                // initialised data
  w.U32(0);                // uninitialised data
  w.U32(kTextRva);         // entry point
  w.U32(kTextRva);         // base of code
  // PE32+ has no base of data and widens the image base to 64 bits. Both branches write 8 bytes,
  // so the fields that follow, SizeOfImage at 56 among them, keep the same offsets.
  if (plus) {
    w.U32(0x80000000U);  // image base, low
    w.U32(0x1);          // image base, high
  } else {
    w.U32(0);            // base of data
    w.U32(0x10000000U);  // image base
  }
  w.U32(kSectionAlignment);
  w.U32(kFileAlignment);
  w.U16(6);  // OS version
  w.U16(0);
  w.U16(0);  // image version
  w.U16(0);
  w.U16(6);  // subsystem version
  w.U16(0);
  w.U32(0);  // Win32 version
  w.U32(sizeOfImage);
  w.U32(kHeadersSize);
  w.U32(0);      // checksum
  w.U16(2);      // GUI subsystem
  w.U16(0x0140); // dynamic base, NX compatible
  for (const std::uint32_t size : {0x100000U, 0x1000U, 0x100000U, 0x1000U}) {
    w.U32(size);  // stack and heap, reserve and commit
    // The four sizes are 64-bit in PE32+; their high halves make up the 16 bytes by which its
    // header is longer.
    if (plus) w.U32(0);
  }
  w.U32(0);  // loader flags
  layout.numberOfRvaAndSizesField = w.Position();
  w.U32(16);
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Index 2 is the resource directory. Its position is recorded even when the image has no
    // resources and the entry stays zero.
    if (i == 2) layout.resourceDataDirectory = w.Position();
    const bool resources = i == 2 && resourceIndex.has_value();
    w.U32(resources ? sections[*resourceIndex].rva : 0);
    w.U32(resources ? resourceSize : 0);
  }

  layout.sectionTable = w.Position();
  layout.sectionCount = static_cast<std::uint32_t>(sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    // An empty optional equals no index, so without resources no header position is recorded.
    if (resourceIndex == i) layout.resourceSectionHeader = w.Position();
    // The name field is exactly 8 bytes: longer names are cut, shorter ones filled with NULs, and
    // a name of 8 has no terminator.
    std::string name = s.name.substr(0, 8);
    name.resize(8, '\0');
    for (const char c : name) out.push_back(static_cast<std::uint8_t>(c));
    w.U32(s.virtualSize);
    w.U32(s.rva);
    w.U32(s.rawSize);
    w.U32(s.rawOffset);
    w.U32(0);
    w.U32(0);
    w.U16(0);
    w.U16(0);
    w.U32(s.characteristics);
  }
  // Section headers start at 392 in PE32+ and take 40 bytes each, so three (.text, .pad and the
  // resources) end at exactly 512. A fourth section needs larger headers.
  if (out.size() > kHeadersSize) throw std::logic_error("PE headers overflow");
  w.Zeros(kHeadersSize - out.size());
  return out;
}

SparseImage BuildSparse(const PeImage& image) {
  constexpr std::uint32_t kCode = 0x60000020;  // code, execute, read
  constexpr std::uint32_t kData = 0x40000040;  // initialised data, read

  std::vector<Section> sections;
  sections.push_back({".text", kTextRva, 0x10, kHeadersSize, kFileAlignment, kCode});
  // Next free file offset and RVA, 0x400 and 0x2000 behind .text. They are 64-bit so that the
  // check of huge padding below cannot wrap.
  std::uint64_t nextRaw = kHeadersSize + kFileAlignment;
  std::uint64_t nextRva = kTextRva + kSectionAlignment;

  if (image.paddingBeforeResources > 0) {
    const std::uint64_t raw = AlignUp(image.paddingBeforeResources, kFileAlignment);
    // Raw offsets in section headers have 32 bits.
    if (nextRaw + raw > 0xFFFFFFFFU) throw std::length_error("padding too large for PE");
    sections.push_back({".pad", static_cast<std::uint32_t>(nextRva),
                        static_cast<std::uint32_t>(image.paddingBeforeResources),
                        static_cast<std::uint32_t>(nextRaw), static_cast<std::uint32_t>(raw),
                        kData});
    nextRaw += raw;
    nextRva = AlignUp(nextRva + image.paddingBeforeResources, kSectionAlignment);
  }

  SparseImage result;
  PeLayout& layout = result.layout;
  std::optional<std::size_t> resourceIndex;
  Bytes resourceBytes;
  std::uint32_t resourceSize = 0;
  if (image.resourceDirectory) {
    // A requested RVA below the next free one is raised to it, so the sections do not overlap in
    // memory.
    const auto rva = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(image.resourceSectionRva, nextRva));
    const Bytes filler{'x', 'y', 'z', 0};
    std::vector<TypeNode> types = ResourceTree(image, filler);
    // Also fills in the tree's offsets, which the layout loop below reads.
    resourceBytes = BuildResourceSection(types, rva);
    resourceSize = static_cast<std::uint32_t>(resourceBytes.size());
    const auto raw = static_cast<std::uint32_t>(AlignUp(resourceBytes.size(), kFileAlignment));
    resourceIndex = sections.size();
    sections.push_back({image.resourceSectionName, rva, resourceSize,
                        static_cast<std::uint32_t>(nextRaw), raw, kData});
    layout.resourceSection = nextRaw;
    layout.resourceSectionRva = rva;
    layout.rootDirectory = nextRaw;
    // Sized first, because the loop reaches the elements by version index and not in order.
    layout.versions.resize(image.versions.size());
    for (std::size_t t = 0; t < types.size(); ++t) {
      if (types[t].id != kVersionType) continue;
      // Root entries follow the sorted types, so t counts 8-byte entries behind the root's header.
      layout.versionTypeEntry = nextRaw + kDirectoryHeaderSize + 8 * t;
      layout.versionTypeDirectory = nextRaw + types[t].directory;
      for (std::size_t n = 0; n < types[t].names.size(); ++n) {
        const NameNode& name = types[t].names[n];
        for (std::size_t l = 0; l < name.leaves.size(); ++l) {
          const Leaf& leaf = name.leaves[l];
          VersionEntryLayout& v = layout.versions[*leaf.versionIndex];
          // Tree offsets are relative to the section; adding the section's raw offset turns them
          // into file offsets.
          v.nameEntry = nextRaw + types[t].directory + kDirectoryHeaderSize + 8 * n;
          v.languageDirectory = nextRaw + name.directory;
          v.languageEntry = nextRaw + name.directory + kDirectoryHeaderSize + 8 * l;
          v.dataEntry = nextRaw + leaf.entry;
          v.data = nextRaw + leaf.dataOffset;
        }
      }
    }
    // Padded only after resourceSize was taken, so the data directory and the virtual size state
    // the unpadded size.
    resourceBytes.resize(raw, 0);
    nextRaw += raw;
    nextRva = AlignUp(rva + resourceSize, kSectionAlignment);
  }

  // Built last: the headers need every section and the final nextRva, which serves as SizeOfImage.
  Bytes headers = BuildHeaders(image, sections, static_cast<std::uint32_t>(nextRva),
                               resourceIndex, resourceSize, layout);
  Bytes text(kFileAlignment, 0);
  text[0] = 0xC3;  // ret
  result.chunks.emplace_back(0, std::move(headers));
  result.chunks.emplace_back(kHeadersSize, std::move(text));
  if (resourceIndex) result.chunks.emplace_back(layout.resourceSection, std::move(resourceBytes));
  // Overlay bytes get no chunk; they exist only as extra length behind the last section and read
  // as zeros.
  layout.fileSize = nextRaw + image.overlayBytes;
  return result;
}

#if !defined(_WIN32)
void ThrowErrno(const std::string& what) {
  // Reads errno at the moment of the call, so it must still hold the failed call's error.
  throw std::system_error(errno, std::generic_category(), what);
}
#endif

}  // namespace

std::u16string Utf16(const std::string& text) {
  std::u16string out;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t lead = byte(i);
    // How many continuation bytes follow; 99 marks a byte that cannot start a sequence.
    std::size_t extra = 0;
    char32_t cp = lead;
    if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      cp = lead & 0x07U;
    } else if (lead >= 0xE0) {
      // Leads from 0xF5 up also land in this branch and are refused with the 99.
      extra = lead < 0xF0 ? 2 : 99;
      cp = lead & 0x0FU;
    } else if (lead >= 0xC2) {
      // 0xC0 and 0xC1 could only start overlong forms; they fall through to the next branch.
      extra = 1;
      cp = lead & 0x1FU;
    } else if (lead >= 0x80) {
      extra = 99;
    }
    bool ok = extra != 99 && i + extra < text.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      if ((byte(i + k) & 0xC0U) != 0x80) ok = false;
      cp = (cp << 6) | (byte(i + k) & 0x3FU);
    }
    // Refuses overlong forms, encoded surrogates and code points past U+10FFFF. Two-byte forms
    // need no check, as their leads start at 0xC2.
    if (ok && ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
               (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))) {
      ok = false;
    }
    if (!ok) {
      out.push_back(u'\uFFFD');
      // Moves on by one byte only, so each bad byte is judged afresh: E2 82 at the end of the text
      // gives two replacement characters.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return out;
}

void PatchU16(Bytes& bytes, std::uint64_t offset, std::uint16_t value) {
  // Subtracting instead of adding 2 to the offset keeps an offset near the 64-bit maximum from
  // wrapping past the check.
  if (offset > bytes.size() || bytes.size() - offset < 2) throw std::out_of_range("PatchU16");
  const auto at = static_cast<std::size_t>(offset);  // below size(), so it fits
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PatchU32(Bytes& bytes, std::uint64_t offset, std::uint32_t value) {
  // Low half first. Each half is checked on its own, so with two bytes left the low half is
  // written before the second call throws.
  PatchU16(bytes, offset, static_cast<std::uint16_t>(value));
  PatchU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

Bytes BuildVersionBlock(const VersionResource& resource) {
  Bytes out;
  Writer w(out);
  // Type 1 marks text and 0 binary; the quirk labels the containers binary.
  const std::uint16_t containerType = resource.binaryTypeOnContainers ? 0 : 1;
  // Without a fixed record the root claims no value and its children follow straight after the
  // key.
  const std::uint16_t valueLength = resource.fixed ? resource.fixedValueLength : 0;
  const std::size_t root = BeginNode(w, valueLength, 0, "VS_VERSION_INFO");
  if (resource.fixed) WriteFixed(w, *resource.fixed, valueLength);
  const bool strings = !resource.stringTables.empty();
  const bool vars = resource.translations.has_value();
  if (resource.varFileInfoFirst && vars) {
    w.Align(4);
    WriteVarFileInfo(w, resource, containerType);
  }
  if (strings) {
    w.Align(4);
    WriteStringFileInfo(w, resource, containerType);
  }
  if (!resource.varFileInfoFirst && vars) {
    w.Align(4);
    WriteVarFileInfo(w, resource, containerType);
  }
  EndNode(w, root, !resource.unpaddedLastChild);
  // Comes after EndNode, which would otherwise overwrite the false length with the true one.
  if (resource.rootLengthOverride) w.SetU16(root, *resource.rootLengthOverride);
  return out;
}

BuiltPe BuildPeWithLayout(const PeImage& image) {
  SparseImage sparse = BuildSparse(image);
  BuiltPe built;
  // Holds the whole file in memory, gaps included; for images with large padding WritePeWithLayout
  // is the cheaper way.
  built.bytes.assign(static_cast<std::size_t>(sparse.layout.fileSize), 0);
  for (const auto& [offset, chunk] : sparse.chunks) {
    std::copy(chunk.begin(), chunk.end(),
              built.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  built.layout = std::move(sparse.layout);
  return built;
}

Bytes BuildPe(const PeImage& image) { return BuildPeWithLayout(image).bytes; }

Bytes BuildPeWithVersion(const VersionResource& resource, PeFormat format) {
  PeImage image;
  image.format = format;
  image.versions.push_back({0x0409, 1, BuildVersionBlock(resource)});
  return BuildPe(image);
}

VersionResource TypicalVersion(std::vector<std::pair<std::string, std::string>> strings,
                               std::uint32_t fileVersionMS, std::uint32_t fileVersionLS) {
  VersionResource resource;
  // Counts on a new VersionResource having its fixed record already present.
  resource.fixed->fileVersionMS = fileVersionMS;
  resource.fixed->fileVersionLS = fileVersionLS;
  resource.fixed->productVersionMS = fileVersionMS;
  resource.fixed->productVersionLS = fileVersionLS;
  StringTable table;
  for (auto& [key, value] : strings) {
    // The strings came in by value, so moving out of them leaves the caller's own untouched. The
    // rest of the entry asks for no quirk.
    table.strings.push_back({std::move(key), std::move(value), {}, {}, false, false, false});
  }
  resource.stringTables.push_back(std::move(table));
  return resource;
}

#if defined(_WIN32)
// The Windows test host writes its fixtures through the C++ streams; holes
// are not needed there, the images it writes are small.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so a failed last write shows up in the check that follows.
  out.close();
  if (!out) throw std::runtime_error("write " + path.string());
}

PeLayout WritePeWithLayout(const std::filesystem::path& path, const PeImage& image) {
  SparseImage sparse = BuildSparse(image);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [offset, chunk] : sparse.chunks) {
      out.seekp(static_cast<std::streamoff>(offset));
      out.write(reinterpret_cast<const char*>(chunk.data()),
                static_cast<std::streamsize>(chunk.size()));
    }
    out.close();
    if (!out) throw std::runtime_error("write " + path.string());
  }
  // Runs once the stream is closed, and adds the overlay that no chunk covers.
  std::filesystem::resize_file(path, sparse.layout.fileSize);
  return std::move(sparse.layout);
}
#else
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno("open " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted call has written nothing, so it is repeated; a short write moves done on and
    // the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ThrowErrno("write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ThrowErrno("close " + path.string());
}

PeLayout WritePeWithLayout(const std::filesystem::path& path, const PeImage& image) {
  SparseImage sparse = BuildSparse(image);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno("open " + path.string());
  const auto fail = [&](const char* what) {
    // close may change errno, and the exception must carry the error of the call that failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    ThrowErrno(std::string(what) + " " + path.string());
  };
  // Sets the full length first, so whatever no chunk covers is a hole that reads as zeros and,
  // where the file system allows, takes no disk space.
  if (::ftruncate(fd, static_cast<off_t>(sparse.layout.fileSize)) != 0) fail("ftruncate");
  for (const auto& [offset, chunk] : sparse.chunks) {
    std::size_t done = 0;
    while (done < chunk.size()) {
      // Writes at an absolute offset, so neither the order of the chunks nor the gaps between them
      // matter.
      const ssize_t n = ::pwrite(fd, chunk.data() + done, chunk.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) fail("pwrite");
      done += static_cast<std::size_t>(n);
    }
  }
  if (::close(fd) != 0) ThrowErrno("close " + path.string());
  // A member of a local is not moved implicitly on return; without the move the layout would be
  // copied.
  return std::move(sparse.layout);
}
#endif

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives empty bytes, not an exception.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WritePe(const std::filesystem::path& path, const PeImage& image) {
  WritePeWithLayout(path, image);
}

}  // namespace gpvi::test
