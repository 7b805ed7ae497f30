// SPDX-License-Identifier: MIT
// The DLL for a Japanese user, ANSI code page 932 (the test runs it with
// LC_ALL=ja_JP.UTF-8): a text cut to the 259 bytes of a version item, or the
// 130 of the install directory, ends at the last whole character, never at a
// lead byte without its trail. What Windows' own functions answer there was
// measured with code_page_probe.cpp. File names stay ASCII: where the
// machine lacks the locale, Wine takes the code page from LC_ALL but reads
// Linux file names as ASCII (the installer stage, with its locales
// compiled, installs into a folder named in Japanese). Closes with
// "N passed, N failed".
//
// usage: code_page_host DLL
#include <windows.h>

#include <cstdio>
#include <string>

#include "fixture_files.h"
#include "library_exports.h"
#include "test_report.h"
#include "windows_text.h"
#include "support/pe_writer.h"

namespace {

using gpvi::wintest::TestReport;

// 表 in UTF-8 and in Windows-932, where its trail byte is 0x5C.
constexpr char kTableUtf8[] = "\xE8\xA1\xA8";
constexpr char kTable932[] = "\x95\x5C";

std::string Times(const std::string& text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string Answer(const gpvi::wintest::LibraryExports& library, const char* query) {
  const char* text = library.Query(query);
  return text != nullptr ? text : "(null)";
}

void CheckVersionItems(const gpvi::wintest::LibraryExports& library, gpvi::wintest::WinIni& winIni,
                       TestReport& report) {
  const std::string folder = "C:\\gpvi\\code-page";
  gpvi::wintest::RemoveTree(folder);
  const std::string a257(257, 'a');
  const std::string a258(258, 'a');
  const gpvi::test::Bytes pano = gpvi::test::BuildPeWithVersion(gpvi::test::TypicalVersion({
      {"Comments", a258 + kTableUtf8 + "b"},
      {"CompanyName", Times(kTableUtf8, 200)},
      {"FileDescription", a257 + kTableUtf8 + "b"},
  }));
  // ProductVersion, then FileVersion, cut to 259 bytes together.
  const gpvi::test::Bytes viewer = gpvi::test::BuildPeWithVersion(gpvi::test::TypicalVersion({
      {"ProductVersion", std::string(200, 'p')},
      {"FileVersion", std::string(58, 'v') + kTableUtf8},
  }));
  const bool ready = gpvi::wintest::WriteFileBytes(folder + "\\Pano.exe", pano) &&
                     gpvi::wintest::WriteFileBytes(folder + "\\quorvel.exe", viewer) &&
                     winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + folder + "\r\n");
  if (!report.Check(ready, "the code page fixtures can't be written")) return;

  report.CheckText(Answer(library, "TQGetPanoComments"), a258,
                   "a double-byte character across the 259th byte");
  report.CheckText(Answer(library, "TQGetPanoCompanyName"), Times(kTable932, 129),
                   "double-byte characters past 259 bytes");
  report.CheckText(Answer(library, "TQGetPanoFileDescription"), a257 + kTable932,
                   "a double-byte character that ends the 259 bytes");
  report.CheckText(Answer(library, "TQGetQVK3AboutVersion"),
                   std::string(200, 'p') + std::string(58, 'v'),
                   "the about version's double-byte character across the 259th byte");

  gpvi::wintest::RemoveTree(folder);
}

// Wine's GetProfileStringA leaves the byte before its terminator unwritten
// where a double-byte character does not fit: the earlier answer's byte
// must not show there.
void CheckInstallPath(const gpvi::wintest::LibraryExports& library, gpvi::wintest::WinIni& winIni,
                      TestReport& report) {
  const std::string directory = "C:\\" + std::string(126, 'a');
  winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + std::string(130, 'z') + "\r\n");
  report.CheckText(Answer(library, "TQGetPanoInstallPath"), std::string(130, 'z'),
                   "a 130-byte install directory");
  winIni.Write("[Quorvel Install]\r\nInstallDirectory=" + directory + kTable932 + "b\r\n");
  report.CheckText(Answer(library, "TQGetPanoInstallPath"), directory,
                   "an install directory with a double-byte character across the 130th byte");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: code_page_host DLL\n", stderr);
    return 2;
  }
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  TestReport report;
  if (report.Check(GetACP() == 932, "the ANSI code page is " + std::to_string(GetACP()) +
                                        ", not 932: run with LC_ALL=ja_JP.UTF-8")) {
    const gpvi::wintest::LibraryExports library(gpvi::wintest::WindowsPath(argv[1]), report);
    gpvi::wintest::WinIni winIni;
    if (library.Loaded()) {
      CheckVersionItems(library, winIni, report);
      CheckInstallPath(library, winIni, report);
    }
  }
  report.PrintSummary();
  return report.AllPassed() ? 0 : 1;
}
