// SPDX-License-Identifier: MIT
// Measures, under Wine in the locale it is started in, what Windows' own
// 8-bit functions give for text beyond the ANSI code page and at the byte
// limits the library cuts at, and what the DLL then answers: the facts the
// DLL's double-byte cut and the Linux library's byte counts are built on.
//
//   LOCPATH=... LC_ALL=ja_JP.UTF-8 bash tests/windows/run_under_wine.sh
//     /usr/lib/wine/wine64 build/mingw-x86_64/tests/windows/code_page_probe.exe
//     build/mingw-x86_64/src/GetPanoVersionInfo.dll  (one line)
//
// (run_under_wine.sh sets LC_ALL=C.UTF-8 only when GPVI_WINE_LOCALE is
// unset; set that to the locale to measure in.) Prints, one line each:
//   acp N, the lead-byte ranges of that code page;
//   version KEY LENGTH HEX DLL-HEX: the text VerQueryValueA gives for each
//     version string (LENGTH as it reports it, HEX the bytes up to the NUL)
//     and the DLL's answer for the same item;
//   profile NAME COUNT HEX: GetProfileStringA's answers at capacity 131 for
//     Win.ini values written in the code page, "~~" for a byte it did not
//     write;
//   dll NAME HEX: the DLL's answers that follow from those values.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "library_exports.h"
#include "test_report.h"
#include "windows_text.h"
#include "support/pe_writer.h"

namespace {

using gpvi::wintest::Ansi;
using gpvi::wintest::WinIni;

// A double-byte character in 932, 936, 949 and 950 alike (95 5C in 932, its
// trail byte a backslash), one '?' in the single-byte code pages.
constexpr char kWide[] = "\xE8\xA1\xA8";  // 表

std::string Times(const std::string& text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string Hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  std::string out;
  char digits[3];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(static_cast<BYTE>(c)));
    out += digits;
  }
  return out;
}

struct Item {
  const char* key;  // a version key the DLL has an export for (Pano.exe)
  const char* query;
  std::string text;  // UTF-8
};

// The texts: a double-byte character across the 259th byte (after ASCII,
// after double-byte text), one that ends the 259 bytes exactly, text the
// code page lacks in part (German, Cyrillic, CJK, a character past U+FFFF).
std::vector<Item> Items() {
  return {
      {"Comments", "TQGetPanoComments", std::string(258, 'a') + kWide + "b"},
      {"CompanyName", "TQGetPanoCompanyName", Times(kWide, 200)},
      {"FileDescription", "TQGetPanoFileDescription", std::string(257, 'a') + kWide + "b"},
      {"FileVersion", "TQGetPanoFileVersion1",
       "Gr\xC3\xB6\xC3\x9F" "e Ma\xC3\x9F f\xC3\xBCr Z\xC3\xBCrich \xE2\x80\x94 \xE2\x80\x9EPano"
       "\xE2\x80\x9C \xC2\xA9 \xC2\xBD"},
      {"InternalName", "TQGetPanoInternalName",
       "\xE8\xA1\xA8\xE3\x82\xBD\xE5\x8A\x9F \xE6\xBC\xA2"},
      {"LegalCopyright", "TQGetPanoLegalCopyRight",
       "\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB \xC2\xA9 \xE2\x84\x96 1"},
      {"LegalTrademarks", "TQGetPanoLegalTradeMarks", "a\xF0\x9F\x98\x80" "b"},
      {"PrivateBuild", "TQGetPanoPrivateBuild", std::string(257, 'a') + "\xF0\x9F\x98\x80" "b"},
      {"ProductName", "TQGetPanoProductName", std::string(258, 'a') + "\xF0\x9F\x98\x80" "b"},
      {"SpecialBuild", "TQGetPanoSpecialBuild", std::string(258, 'a') + "\xC3\xB6" "b"},
  };
}

// The system's answer for one string of the first translation's table.
std::pair<UINT, std::string> SystemText(const std::string& file, const char* key) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &unused);
  std::vector<BYTE> block(size + 1);
  if (size == 0 || GetFileVersionInfoA(file.c_str(), 0, size, block.data()) == FALSE) {
    return {0, "(no data)"};
  }
  LPVOID value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + key;
  if (VerQueryValueA(block.data(), path.c_str(), &value, &length) == FALSE) return {0, "(none)"};
  return {length, std::string(static_cast<const char*>(value))};
}

// GetProfileStringA on a buffer of 0x7E bytes: one the function leaves
// unwritten before its terminator shows as "~".
std::pair<DWORD, std::string> ProfileText(const char* key, DWORD capacity) {
  std::vector<char> buffer(capacity + 8, '~');
  const DWORD count =
      GetProfileStringA("Quorvel Install", key, "(default)", buffer.data(), capacity);
  std::string text(buffer.data(), std::min<std::size_t>(count + 1, capacity));
  text = text.substr(0, text.find('\0'));
  return {count, text};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: code_page_probe GetPanoVersionInfo.dll\n");
    return 2;
  }
  const UINT acp = GetACP();
  std::printf("acp %u", acp);
  for (int b = 0x80; b <= 0xFF; ++b) {
    const bool lead = IsDBCSLeadByteEx(acp, static_cast<BYTE>(b)) != FALSE;
    const bool before = b > 0x80 && IsDBCSLeadByteEx(acp, static_cast<BYTE>(b - 1)) != FALSE;
    if (lead && !before) std::printf(" %02x", b);
    if (!lead && before) std::printf("-%02x", b - 1);
    if (lead && b == 0xFF) std::printf("-ff");
  }
  std::printf("\n");

  gpvi::wintest::TestReport report;
  const gpvi::wintest::LibraryExports library(gpvi::wintest::WindowsPath(argv[1]), report);
  if (!library.Loaded()) return 1;
  WinIni winIni;
  const std::string folder = "C:\\gpvi\\code-page";
  gpvi::wintest::RemoveTree(folder);

  gpvi::test::StringTable table;
  for (const Item& item : Items()) {
    table.strings.push_back({item.key, item.text, {}, {}, false, false, false});
  }
  gpvi::test::VersionResource resource;
  resource.stringTables = {table};
  const gpvi::test::Bytes pano = gpvi::test::BuildPeWithVersion(resource);
  if (!gpvi::wintest::WriteFileBytes(folder + "\\Pano.exe", pano)) {
    std::fprintf(stderr, "cannot write the program\n");
    return 1;
  }
  winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + folder + "\r\n");
  for (const Item& item : Items()) {
    const auto [length, text] = SystemText(folder + "\\Pano.exe", item.key);
    const char* answer = library.Query(item.query);
    std::printf("version %s %u %s %s\n", item.key, length, Hex(text).c_str(),
                Hex(answer != nullptr ? answer : "(null)").c_str());
  }

  // Win.ini values in the code page, at the 130 bytes the library reads.
  struct Value {
    const char* name;
    std::string utf8;
  };
  const std::vector<Value> values = {
      {"lead-at-130", "C:\\" + std::string(126, 'a') + kWide + "b"},
      {"wide-past-130", "C:\\" + Times(kWide, 70)},
      {"wide-to-130", "C:\\a" + Times(kWide, 63)},
  };
  for (const Value& value : values) {
    winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + Ansi(value.utf8) + "\r\n");
    const auto [count, text] = ProfileText("InstallDirectory", 131);
    std::printf("profile %s %lu %s\n", value.name, static_cast<unsigned long>(count),
                Hex(text).c_str());
    // The DLL's install path after an answer that filled its buffer.
    winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + std::string(130, 'z') + "\r\n");
    (void)library.Query("TQGetPanoInstallPath");
    winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + Ansi(value.utf8) + "\r\n");
    const char* path = library.Query("TQGetPanoInstallPath");
    std::printf("dll %s %s\n", value.name, Hex(path != nullptr ? path : "(null)").c_str());
  }

  // An install folder whose name holds a trail byte 0x5C.
  const std::string named = "C:\\gpvi\\code-page\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\xE8\xA1\xA8";
  gpvi::wintest::WriteFileBytes(named + "\\Pano.exe", pano);
  winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + Ansi(named) + "\r\n");
  const char* found = library.Query("TQGetPanoFileVersion1");
  const char* where = library.Query("TQGetPanoInstallPath");
  std::printf("dll named-folder %s %s\n", Hex(where != nullptr ? where : "").c_str(),
              Hex(found != nullptr ? found : "").c_str());
  gpvi::wintest::RemoveTree(folder);
  return 0;
}
