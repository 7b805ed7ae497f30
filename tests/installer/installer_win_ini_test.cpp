// SPDX-License-Identifier: MIT
// What a host of the loaded library gets from the Win.ini an installer
// writes: the install path and the PNInfoString fallback come back in
// UTF-8 whatever the file's encoding, and the install folder is still found
// from the text given back. One table of files, each asked through the
// exports as a host asks them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/pe_writer.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

constexpr char kNoEntry[] = "No Win.ini entry found";
// The text of PNInfoString, in Windows-1252 as an installer writes it, and
// in UTF-8 as the library must answer it.
constexpr char kInfo1252[] = "Lizenz: M\xFC" "ller GmbH \x97 Z\xFC" "rich, \x84Pano\x93 8.1";
constexpr char kInfoUtf8[] =
    "Lizenz: M\xC3\xBCller GmbH \xE2\x80\x94 Z\xC3\xBCrich, \xE2\x80\x9EPano\xE2\x80\x9C 8.1";

enum class Encoding { kBytes, kUtf8Mark, kUtf16LeMark };

struct Row {
  const char* title;
  // The install folder below the scratch folder, as the file holds it
  // (written after "{base}\"), and as it lies on the disk (UTF-8).
  std::string folderInIni;
  std::string folderOnDisk;
  std::string info;  // PNInfoString as the file holds it
  Encoding encoding = Encoding::kBytes;
  // Answers; "{base}" stands for the scratch folder.
  std::string installPath;
  std::string fallback;
  bool programFound = true;
};

const std::string k1252Folder = "Gr\xF6\xDF" "e";
const std::string kUtf8Folder = "Gr\xC3\xB6\xC3\x9F" "e";

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The rows whose text is long are made for the scratch folder's length,
// which the test learns first: see Rows().
std::vector<Row> Rows(std::size_t baseLength) {
  // The install path is "{base}\" and the folder; 130 bytes of Windows-1252
  // fit, and so do their characters here, twice as many bytes in UTF-8.
  const std::size_t letters = 130 - baseLength - 1;
  std::string long1252;
  std::string longUtf8;
  for (std::size_t i = 0; i < letters; ++i) {
    long1252 += '\xF6';
    longUtf8 += "\xC3\xB6";
  }
  return {
      {.title = "an installer's Windows-1252",
       .folderInIni = k1252Folder,
       .folderOnDisk = kUtf8Folder,
       .info = kInfo1252,
       .installPath = "{base}\\" + kUtf8Folder,
       .fallback = kInfoUtf8},
      {.title = "UTF-8 written on Linux",
       .folderInIni = kUtf8Folder,
       .folderOnDisk = kUtf8Folder,
       .info = kInfoUtf8,
       .installPath = "{base}\\" + kUtf8Folder,
       .fallback = kInfoUtf8},
      {.title = "ASCII",
       .folderInIni = "Quorvel",
       .folderOnDisk = "Quorvel",
       .info = "Ask the vendor",
       .installPath = "{base}\\Quorvel",
       .fallback = "Ask the vendor"},
      {.title = "one value of each kind",
       .folderInIni = kUtf8Folder,
       .folderOnDisk = kUtf8Folder,
       .info = kInfo1252,
       .installPath = "{base}\\" + kUtf8Folder,
       .fallback = kInfoUtf8},
      {.title = "behind a UTF-8 mark",
       .folderInIni = kUtf8Folder,
       .folderOnDisk = kUtf8Folder,
       .info = kInfoUtf8,
       .encoding = Encoding::kUtf8Mark,
       .installPath = "{base}\\" + kUtf8Folder,
       .fallback = kInfoUtf8},
      {.title = "behind a UTF-16 mark",
       .folderInIni = kUtf8Folder,
       .folderOnDisk = kUtf8Folder,
       .info = kInfoUtf8,
       .encoding = Encoding::kUtf16LeMark,
       .installPath = "{base}\\" + kUtf8Folder,
       .fallback = kInfoUtf8},
      // The fallback's 130 bytes, as Windows counts them: "ö" is one of
      // them in 1252, though two here.
      {.title = "a fallback whose last character just fits",
       .folderInIni = "Quorvel",
       .folderOnDisk = "Quorvel",
       .info = Repeat('a', 129) + "\xF6",
       .installPath = "{base}\\Quorvel",
       .fallback = Repeat('a', 129) + "\xC3\xB6"},
      {.title = "a fallback cut before a character",
       .folderInIni = "Quorvel",
       .folderOnDisk = "Quorvel",
       .info = Repeat('a', 130) + "\xF6",
       .installPath = "{base}\\Quorvel",
       .fallback = Repeat('a', 130)},
      // A path that Windows reads whole is found, whatever its UTF-8 form's length.
      {.title = "a path of 130 bytes in 1252",
       .folderInIni = long1252,
       .folderOnDisk = longUtf8,
       .info = "x",
       .installPath = "{base}\\" + longUtf8,
       .fallback = "x"},
  };
}

std::string Replaced(std::string text, const std::string& base) {
  const std::string mark = "{base}";
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), base);
    at += base.size();
  }
  return text;
}

std::string Encoded(const std::string& text, Encoding encoding) {
  if (encoding == Encoding::kBytes) return text;
  if (encoding == Encoding::kUtf8Mark) return "\xEF\xBB\xBF" + text;
  std::string out = "\xFF\xFE";
  for (const char16_t unit : Utf16(text)) {
    out += static_cast<char>(unit & 0xFFU);
    out += static_cast<char>(unit >> 8U);
  }
  return out;
}

TEST(InstallerWinIni, AnswersInUtf8AndFindsTheFolder) {
  // A user whose Windows programs write Windows-1252.
  const ScopedEnv locale("LC_ALL", "C");
  const std::size_t baseLength = TempInstall().base().string().size();
  for (const Row& row : Rows(baseLength)) {
    SCOPED_TRACE(row.title);
    TempInstall install;
    const std::string base = install.base().string();
    ASSERT_EQ(base.size(), baseLength);
    // No item but CompanyName: every other one falls back to PNInfoString.
    TempInstall::WriteFileAt(install.base() / row.folderOnDisk / "Pano.exe",
                             BuildPeWithVersion(TypicalVersion({{"CompanyName", "Quorvel"}})));
    install.WriteIni(Encoded("[Quorvel Install]\r\nInstallDirectory=" + base + "\\" +
                                 row.folderInIni + "\r\nPNInfoString=" + row.info + "\r\n",
                             row.encoding));
    const auto& library = LoadedLibrary::Get();
    EXPECT_EQ(library.Call("TQGetPanoInstallPath"), Replaced(row.installPath, base));
    EXPECT_EQ(library.Call("TQGetPanoCompanyName"), row.programFound ? "Quorvel" : kNoEntry);
    EXPECT_EQ(library.Call("TQGetPanoSpecialBuild"), row.programFound ? row.fallback : kNoEntry);
  }
}

}  // namespace
}  // namespace gpvi::test
