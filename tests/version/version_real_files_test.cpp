// SPDX-License-Identifier: MIT
// Second opinions from files our writer did not make: a resource compiled by
// MinGW-w64's windres and linked into a DLL, and Wine's own modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "version_fixture.h"

namespace gpvi::test {
namespace {

// Checks the version reader and the test writer against version resources that other tools built.
// One test has windres and gcc build a DLL from a sample script, compares its raw block with the
// writer's bytes, then puts the same queries to both files. The others read modules from an
// installed Wine: some whose strings and fixed record must be sound, and one that must report no
// version. HaveTool asks the shell whether a command exists, exit status 0 meaning yes, so that a
// machine without the tools or modules skips a test instead of failing it.
bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;  // NOLINT(cert-env33-c)
}

// The raw version block of a PE file: the data call copies it first, its
// root wLength saying how long it is.
std::optional<Bytes> RawBlock(const std::filesystem::path& file) {
  const auto block = LoadBlock(file);
  if (!block || block->size() < 2) return std::nullopt;
  // wLength is a little-endian 16-bit count: bytes 34 03 give 0x0334, or 820.
  const std::size_t length = std::size_t{(*block)[0]} | (std::size_t{(*block)[1]} << 8U);
  // A length beyond the loaded data would put the end iterator below outside the vector.
  if (length > block->size()) return std::nullopt;
  return Bytes(block->begin(), block->begin() + static_cast<std::ptrdiff_t>(length));
}

// The description of tests/version/data/version_sample.rc, for our writer.
VersionResource SampleDescription() {
  // The test compares raw bytes, so a change to a value or to the order of the strings here needs
  // the same change in the .rc file.
  VersionResource r;
  r.fixed->fileVersionMS = 0x00030001;
  r.fixed->fileVersionLS = 0x0004009F;
  r.fixed->productVersionMS = 0x07EA000C;
  r.fixed->productVersionLS = 0x00000001;
  r.fixed->fileType = 2;
  r.unpaddedLastChild = true;  // windres ends containers at their last child
  r.stringTables = {
      {"040904B0",
       {Str("CompanyName", "Acme Imaging GmbH"), Str("FileDescription", "Pano – Ünïcødé © 2026"),
        Str("FileVersion", "3, 1, 4, 159"), Str("Comments", ""), Str("LegalTrademarks", " "),
        Str("PrivateBuild", "a long value: " + [] {
          // 25 rounds of ten digits after the 14-character prefix make a value of 264 characters.
          std::string digits;
          for (int i = 0; i < 25; ++i) digits += "0123456789";
          return digits;
        }())}},
      {"040704b0", {Str("CompanyName", "Acme Bildverarbeitung"), Str("ProductName", "Pano")}}};
  // The low word is the language and the high word the code page: 0x04B00409 belongs to the table
  // 040904B0.
  r.translations = std::vector<std::uint32_t>{0x04B00409, 0x04B00407};
  return r;
}

// Some table names differ in case from the stored ones (040904b0 for 040904B0, 040704B0 for
// 040704b0). The last path asks for a string its table lacks, so both files must also agree on a
// miss.
const char* const kSampleQueries[] = {
    "\\StringFileInfo\\040904b0\\CompanyName",   "\\StringFileInfo\\040904b0\\FileDescription",
    "\\StringFileInfo\\040904b0\\FileVersion",   "\\StringFileInfo\\040904b0\\Comments",
    "\\StringFileInfo\\040904b0\\LegalTrademarks", "\\StringFileInfo\\040904b0\\PrivateBuild",
    "\\StringFileInfo\\040704B0\\CompanyName",   "\\StringFileInfo\\040704b0\\ProductName",
    "\\StringFileInfo\\040704b0\\FileVersion",
};

TEST_F(VersionFiles, WindresBuildReadsLikeOurWriter) {
  if (!HaveTool("x86_64-w64-mingw32-windres") || !HaveTool("x86_64-w64-mingw32-gcc")) {
    GTEST_SKIP() << "x86_64-w64-mingw32-windres or -gcc not installed "
                    "(binutils-mingw-w64-x86-64, gcc-mingw-w64-x86-64)";
  }
  const std::string rc = std::string(GPVI_SOURCE_DIR) + "/tests/version/data/version_sample.rc";
  const auto object = Dir() / "sample.o";
  const auto dll = Dir() / "sample.dll";
  // Code page 65001 makes windres read the script as UTF-8, which the non-ASCII description needs.
  // The DLL holds only the resource, so it is linked without the standard libraries or an entry
  // point.
  const std::string build = "x86_64-w64-mingw32-windres -c 65001 -O coff -i '" + rc + "' -o '" +
                            object.string() + "' && x86_64-w64-mingw32-gcc -shared -nostdlib " +
                            "-Wl,--entry=0 -o '" + dll.string() + "' '" + object.string() + "'";
  ASSERT_EQ(std::system(build.c_str()), 0) << build;  // NOLINT(cert-env33-c)

  const auto ours = Write("ours.dll", BuildPeWithVersion(SampleDescription(), PeFormat::Pe32Plus));
  const auto theirRaw = RawBlock(dll);
  ASSERT_TRUE(theirRaw.has_value());
  // Byte equality covers padding and length fields too, which the queries further down can't show.
  EXPECT_EQ(*theirRaw, BuildVersionBlock(SampleDescription())) << "the writer's bytes differ";

  auto theirs = LoadBlock(dll);
  auto mine = LoadBlock(ours);
  ASSERT_TRUE(theirs.has_value());
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(QueryText(*theirs, "\\StringFileInfo\\040904b0\\FileDescription"),
            "Pano – Ünïcødé © 2026");
  for (const char* path : kSampleQueries) {
    const auto a = Query(*theirs, path);
    const auto b = Query(*mine, path);
    // Once this holds, one check of a is enough before both are dereferenced.
    ASSERT_EQ(a.has_value(), b.has_value()) << path;
    if (!a) continue;
    EXPECT_EQ(a->length, b->length) << path;
    EXPECT_EQ(QueryText(*theirs, path), QueryText(*mine, path)) << path;
  }
  const VS_FIXEDFILEINFO a = QueryFixed(*theirs);
  const VS_FIXEDFILEINFO b = QueryFixed(*mine);
  // The record is 13 DWORDs with no padding between them, so memcmp sees only field values.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  // Comparing the two files alone would pass if both were read wrongly in the same way, so one
  // field is checked against the known number.
  EXPECT_EQ(a.dwFileVersionLS, 0x0004009FU);
  const auto ta = Query(*theirs, "\\VarFileInfo\\Translation");
  const auto tb = Query(*mine, "\\VarFileInfo\\Translation");
  ASSERT_TRUE(ta && tb);
  // Two translations of four bytes each.
  ASSERT_EQ(ta->length, 8U);
  EXPECT_EQ(std::memcmp(ta->pointer, tb->pointer, 8), 0);
}

bool ValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    // 0x80 to 0xBF can only continue a character, 0xC0 and 0xC1 would start overlong forms, and
    // 0xF5 upwards lies past U+10FFFF.
    if (lead >= 0xF5 || (lead >= 0x80 && lead < 0xC2)) return false;
    if (lead >= 0xF0) {
      extra = 3;
    } else if (lead >= 0xE0) {
      extra = 2;
    } else if (lead >= 0x80) {
      extra = 1;
    }
    // The lead byte itself counts in what is left: E2 80 93 has extra 2 and 3 bytes left and
    // passes, while E2 80 alone fails here, before the loop could read past the end.
    if (extra >= text.size() - i) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Wine's modules carry version resources written by its own compiler.
TEST(VersionWineModules, StringsAndRecordLookRight) {
  const char* const candidates[] = {
      "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll",
      "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll",  // many resources
      "/usr/lib/i386-linux-gnu/wine/i386-windows/version.dll",
      "/usr/lib/i386-linux-gnu/wine/i386-windows/comctl32.dll",
  };
  int read = 0;
  for (const char* file : candidates) {
    // Each module is optional, but one that exists has to load.
    if (!std::filesystem::exists(file)) continue;
    auto block = LoadBlock(file);
    ASSERT_TRUE(block.has_value()) << file;
    ++read;
    EXPECT_EQ(QueryFixed(*block).dwSignature, 0xFEEF04BDU) << file;
    const auto translation = Query(*block, "\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation.has_value()) << file;
    // The four bytes indexed below must be there.
    ASSERT_GE(translation->length, 4U) << file;
    const auto* t = translation->pointer;
    char table[9];
    // Both words are stored low byte first, so each pair is swapped: 09 04 B0 04 becomes 040904b0,
    // eight digits and the terminator in table.
    std::snprintf(table, sizeof table, "%02x%02x%02x%02x", t[1], t[0], t[3], t[2]);
    for (const char* key : {"CompanyName", "FileVersion", "FileDescription", "ProductName"}) {
      const std::string path = std::string("\\StringFileInfo\\") + table + "\\" + key;
      const auto text = QueryText(*block, path.c_str());
      ASSERT_TRUE(text.has_value()) << file << " " << path;
      EXPECT_FALSE(text->empty()) << file << " " << path;
      EXPECT_TRUE(ValidUtf8(*text)) << file << " " << path;
    }
  }
  // Without this, a machine with no candidate would pass having checked nothing.
  if (read == 0) GTEST_SKIP() << "no Wine modules found (wine64, wine32)";
}

// Wine's notepad has icons, menus, dialogs and a manifest but no version.
TEST(VersionWineModules, ModuleWithoutVersionResource) {
  const char* file = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/notepad.exe";
  // A missing file also gives size 0, so the check below would pass without reading a module.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " not installed (wine64)";
  EXPECT_EQ(GetFileVersionInfoSizeA(file, nullptr), 0U);
}

}  // namespace
}  // namespace gpvi::test
