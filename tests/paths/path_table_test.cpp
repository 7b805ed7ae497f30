// SPDX-License-Identifier: MIT
// Which file an install directory names: one table of Win.ini values, each
// read with GetProfileStringA, joined with "\Pano.exe" and handed to the
// version functions in a prefix laid out like Wine's, with the current folder
// on C:, on a second drive or outside every drive, for a user of the row's
// locale (LC_ALL; the ANSI code page Win.ini is written in follows it). Each fixture file carries
// its own name in its Comments string, so the answer says which file was
// found. The answers are Wine's, measured with tests/paths/oracle/
// compare-paths.sh over the same table and layout; the rows where we must
// answer otherwise say why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/module/resolve_name.h"
#include "platform/text/bounded_text.h"
#include "platform/win32.h"
#include "support/pe_writer.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

struct Row {
  const char* name;
  // The user's locale: C.UTF-8 is Windows-1252.
  const char* locale = "C.UTF-8";
  // The value of "InstallDirectory" as bytes of the file. "{U}" stands for
  // the prefix as a Unix path, "{W}" for the same with backslashes.
  std::string_view value;
  // The current folder, below the prefix.
  const char* cwd = "unix";
  // The Comments of the file found, "-" for none.
  const char* wine = "-";
  // Our answer where it must differ from Wine's (the reason beside the row).
  const char* ours = nullptr;
  // Whether Wine's LoadLibraryExA (as data) finds a file, where it differs
  // from its version functions (for the oracle script only).
  const char* wineLoadLibrary = nullptr;
  // The value is the whole file name: "\Pano.exe" is not appended.
  bool whole = false;
  // Win.ini starts with a UTF-8 byte-order mark.
  bool utf8Mark = false;
  // Win.ini is UTF-16LE with its byte-order mark (the value written as UTF-8
  // here).
  bool utf16 = false;
  // Win.ini has the section but no "InstallDirectory".
  bool noKey = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const std::string kCut = "C:\\Program Files\\Quorvel" + [] {
  std::string pairs;
  for (int i = 0; i < 53; ++i) pairs += "\\.";
  return pairs;
}() + "Xtail";

// Windows-932 and UTF-8 texts of folder names.
constexpr char kSo932[] = "\x83\x5C";  // ソ, whose trail byte is the backslash
constexpr char kSoUtf8[] = "\xE3\x82\xBD";
std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}
// 130 bytes of 932, "C:\Program Files\a" and 56 double-byte characters; 185
// here.
const std::string k932Folder130 = "C:\\Program Files\\a" + Repeat(kSo932, 56);
// One character more, across the 130th byte: Windows reads the 129 before it.
const std::string k932FolderCut = "C:\\Program Files\\" + Repeat(kSo932, 57);

const Row kRows[] = {
    // What a person or an installer writes.
    {.name = "DriveAbsolute", .value = "C:\\Program Files\\Quorvel", .wine = "quorvel"},
    {.name = "ForwardSlashes", .value = "C:/Program Files/Quorvel", .wine = "quorvel"},
    {.name = "RepeatedAndTrailingSeparators", .value = "C:\\\\Program Files/\\Quorvel\\", .wine = "quorvel"},
    {.name = "LetterCase", .value = "c:\\PROGRAM FILES\\quorvel", .wine = "quorvel"},
    {.name = "Quoted", .value = "\"C:\\Program Files\\Quorvel\"", .wine = "quorvel"},
    {.name = "Blanks", .value = "   C:\\Program Files\\Quorvel   ", .wine = "quorvel"},
    {.name = "DotAndDotDot", .value = "C:\\Program Files\\.\\Missing\\..\\Quorvel", .wine = "quorvel"},
    {.name = "DotDotStopsAtTheDrive", .value = "C:\\..\\..\\Program Files\\Quorvel", .wine = "quorvel"},
    {.name = "SecondDrive", .value = "D:\\Quorvel", .wine = "d-root"},
    {.name = "MissingDrive", .value = "E:\\Quorvel"},
    {.name = "DriveZ", .value = "Z:{W}\\unix\\Quorvel", .wine = "unix"},
    {.name = "UnixAbsolute", .value = "{U}/unix/Quorvel", .wine = "unix"},
    {.name = "SymbolicLink", .value = "C:\\Linked", .wine = "quorvel"},
    {.name = "CutAt130Bytes", .value = kCut, .wine = "quorvel"},
    // Without the key the target is the relative "FAILURE\Pano.exe". Windows
    // looks for a relative module in the host's own folder first, then in
    // the current one; a host of this library on Linux is no Windows program
    // with a folder in the prefix, so only the current folder is searched.
    {.name = "NoKey", .value = "", .wine = "host", .ours = "failure-cwd", .noKey = true},
    {.name = "NoKeyOnD", .value = "", .cwd = "drive_d/Work", .wine = "host", .ours = "-", .noKey = true},
    {.name = "EmptyValue", .value = "", .cwd = "drive_c/Program Files/Quorvel"},

    // Network shares, through dosdevices/unc/<server>/<share>.
    {.name = "Unc", .value = "\\\\fileserver\\apps\\Quorvel", .wine = "unc"},
    {.name = "UncForwardSlashes", .value = "//fileserver/apps/Quorvel", .wine = "unc"},
    {.name = "UncLetterCase", .value = "\\\\FILESERVER\\Apps\\QUORVEL", .wine = "unc"},
    {.name = "UncDotDotStopsAtTheShare", .value = "\\\\fileserver\\apps\\..\\..\\Quorvel", .wine = "unc"},
    {.name = "UncShareTrailingDot", .value = "\\\\fileserver\\apps.\\Quorvel"},
    {.name = "UncOtherServer", .value = "\\\\otherserver\\apps\\Quorvel"},
    {.name = "UncOtherShare", .value = "\\\\fileserver\\tools\\Quorvel"},
    {.name = "UncServerOnly", .value = "\\\\fileserver"},
    {.name = "UncDotDotServer", .value = "\\\\..\\c:\\Program Files\\Quorvel"},
    {.name = "UncDotShare", .value = "\\\\fileserver\\.\\apps\\Quorvel"},
    {.name = "UncUnixLooking", .value = "/{U}/unix/Quorvel"},
    {.name = "ThreeLeadingSlashes", .value = "//{U}/unix/Quorvel"},

    // Letters beyond ASCII.
    {.name = "Windows1252Byte", .value = "C:\\Program Files\\M\xFCller Optik", .wine = "mueller"},
    {.name = "Windows1252Euro", .value = "C:\\Program Files\\\x80uro", .wine = "euro"},
    {.name = "Windows1252Undefined", .value = "C:\\Program Files\\\x81x", .wine = "c1"},
    {.name = "Utf8WithMark", .value = "C:\\Program Files\\M\xC3\xBCller Optik", .wine = "mueller", .utf8Mark = true},
    {.name = "Utf16", .value = "C:\\Program Files\\M\xC3\xBCller Optik", .wine = "mueller", .utf16 = true},
    {.name = "Utf16Euro", .value = "C:\\Program Files\\\xE2\x82\xACuro", .wine = "euro", .utf16 = true},
    // Wine reads a Win.ini without a mark in its ANSI code page, so UTF-8
    // bytes there name another folder; our 8-bit code page is UTF-8, and a
    // well-formed UTF-8 name stays what it says.
    {.name = "Utf8WithoutMark", .value = "C:\\Program Files\\M\xC3\xBCller Optik", .wine = "mojibake", .ours = "mueller"},
    // Not well-formed UTF-8 as a whole: every byte is read as Windows-1252.
    {.name = "Windows1252WithUtf8Looks", .value = "C:\\Program Files\\M\xC3\xBCller Optik\\..\\M\xFCller Optik", .wine = "mueller"},
    // Letter case is ignored past ASCII too (Ü and ü; Œ and œ, which
    // Windows-1252 holds at 0x8C and 0x9C), but ß is not SS.
    {.name = "Windows1252LetterCase", .value = "c:\\program files\\m\xDCLLER OPTIK", .wine = "mueller"},
    {.name = "Windows1252LetterCasePastLatin1", .value = "C:\\Program Files\\\x9Cuvre", .wine = "oeuvre"},
    {.name = "SharpSIsNoDoubleS", .value = "C:\\Program Files\\Stra\xDF" "e"},
    // Other users' code pages: the name decoded whole before it is split,
    // so a trail byte 0x5C (ソ, 表 in 932; 功 in 950) separates nothing.
    {.name = "Windows1251", .locale = "ru_RU.UTF-8", .value = "C:\\Program Files\\\xCA\xE2\xEE\xF0\xE2\xE5\xEB \xD1\xE8\xF1\xF2\xE5\xEC\xF1", .wine = "cyrillic"},
    {.name = "Windows932TrailBytes", .locale = "ja_JP.UTF-8", .value = "C:\\Program Files\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6", .wine = "japanese"},
    {.name = "Windows932Of130Bytes", .locale = "ja_JP.UTF-8", .value = k932Folder130, .wine = "japanese-130"},
    {.name = "Windows932CutAtACharacter", .locale = "ja_JP.UTF-8", .value = k932FolderCut, .wine = "japanese-cut"},
    {.name = "Windows1251LetterCase", .locale = "ru_RU.UTF-8", .value = "c:\\program files\\\xEA\xE2\xEE\xF0\xE2\xE5\xEB \xF1\xE8\xF1\xF2\xE5\xEC\xF1", .wine = "cyrillic"},
    {.name = "Windows932LetterCase", .locale = "ja_JP.UTF-8", .value = "c:\\program files\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6", .wine = "japanese"},
    {.name = "Windows950TrailByte", .locale = "zh_TW.UTF-8", .value = "C:\\Program Files\\\xA5\x5C", .wine = "chinese"},
    {.name = "Windows949Extension", .locale = "ko_KR.UTF-8", .value = "C:\\Program Files\\\x8C\x63", .wine = "korean"},
    // A user of 1251 reads an installer's 1252 bytes as Cyrillic, as Wine does.
    {.name = "Windows1252ReadIn1251", .locale = "ru_RU.UTF-8", .value = "C:\\Program Files\\M\xFCller Optik"},

    // Characters Windows does not allow in a file name name nothing, even
    // where Linux holds a folder of that name; ':' inside a name is allowed.
    {.name = "QuestionMark", .value = "C:\\Program Files\\Quo?vel"},
    {.name = "Asterisk", .value = "C:\\Program Files\\Quo*vel"},
    {.name = "DoubleQuote", .value = "C:\\Program Files\\Quo\"vel"},
    {.name = "LessThan", .value = "C:\\Program Files\\Quo<vel"},
    {.name = "GreaterThan", .value = "C:\\Program Files\\Quo>vel"},
    {.name = "Bar", .value = "C:\\Program Files\\Quo|vel"},
    {.name = "Colon", .value = "C:\\Program Files\\Quo:vel", .wine = "colon"},
    {.name = "ControlCharacter", .value = "C:\\Program Files\\Quo\x01vel"},
    {.name = "VerbatimQuestionMark", .value = "\\\\?\\C:\\Program Files\\Quo?vel"},
    {.name = "UncQuestionMark", .value = "\\\\file?server\\apps\\Quorvel"},

    // Trailing dots and spaces of components.
    {.name = "TrailingDot", .value = "C:\\Program Files\\Quorvel.", .wine = "quorvel"},
    {.name = "TrailingDotInner", .value = "C:\\Program Files.\\Quorvel", .wine = "quorvel"},
    {.name = "TwoTrailingDots", .value = "C:\\Program Files\\Quorvel.."},
    {.name = "TrailingSpace", .value = "C:\\Program Files \\Quorvel"},
    // The profile read drops the trailing blank before a component sees it.
    {.name = "DotThenSpace", .value = "C:\\Program Files\\Quorvel. ", .wine = "quorvel"},
    {.name = "DotThenSpaceInner", .value = "C:\\Program Files\\Quorvel. \\Pano.exe", .whole = true},
    {.name = "SpaceThenDot", .value = "C:\\Program Files\\Quorvel ."},
    {.name = "RealNameEndsInDot", .value = "C:\\Program Files\\Dotted."},
    // One dot goes, the other stays: the folder whose name ends in a dot.
    // Wine's LoadLibraryExA misses it where its version functions find it.
    {.name = "RealNameEndsInDotTwice", .value = "C:\\Program Files\\Dotted..", .wine = "dotted", .wineLoadLibrary = "-"},
    {.name = "ThreeDots", .value = "C:\\Program Files\\Quorvel\\..."},
    {.name = "DotDotDot", .value = "C:\\Program Files\\Other\\...\\Quorvel"},
    {.name = "LastTrailingDot", .value = "C:\\Program Files\\Quorvel\\Pano.exe.", .wine = "quorvel", .whole = true},
    {.name = "LastTrailingDots", .value = "C:\\Program Files\\Quorvel\\Pano.exe..", .wine = "quorvel", .whole = true},
    {.name = "LastTrailingSpace", .value = "C:\\Program Files\\Quorvel\\Pano.exe ", .wine = "quorvel", .whole = true},
    {.name = "LastDotThenSpace", .value = "C:\\Program Files\\Quorvel\\Pano.exe. ", .wine = "quorvel", .whole = true},
    {.name = "LastSpaceThenDot", .value = "C:\\Program Files\\Quorvel\\Pano.exe . ", .wine = "quorvel", .whole = true},
    {.name = "LastDot", .value = "C:\\Program Files\\Quorvel\\Pano.exe\\.", .wine = "quorvel", .whole = true},
    {.name = "LastSeparator", .value = "C:\\Program Files\\Quorvel\\Pano.exe\\", .whole = true},
    {.name = "LastThreeDots", .value = "C:\\Program Files\\Quorvel\\Pano.exe\\...", .whole = true},
    {.name = "LastDotDotThenSpace", .value = "C:\\Program Files\\Quorvel\\Sub\\.. \\Pano.exe", .whole = true},

    // Device and verbatim prefixes.
    {.name = "DevicePrefix", .value = "\\\\.\\C:\\Program Files\\Quorvel", .wine = "quorvel"},
    {.name = "DevicePrefixNormalises", .value = "\\\\.\\C:\\Program Files\\Other\\..\\Quorvel.", .wine = "quorvel"},
    {.name = "DevicePrefixForwardSlashes", .value = "//./C:/Program Files/Quorvel", .wine = "quorvel"},
    {.name = "DevicePrefixDotDotAboveTheDrive", .value = "\\\\.\\C:\\..\\D:\\Quorvel", .wine = "d-root"},
    {.name = "DevicePrefixUnc", .value = "\\\\.\\UNC\\fileserver\\apps\\Quorvel", .wine = "unc"},
    {.name = "VerbatimPrefix", .value = "\\\\?\\C:\\Program Files\\Quorvel", .wine = "quorvel"},
    {.name = "VerbatimTrailingSeparator", .value = "\\\\?\\C:\\Program Files\\Quorvel\\"},
    {.name = "VerbatimDotDot", .value = "\\\\?\\C:\\Program Files\\Other\\..\\Quorvel"},
    {.name = "VerbatimDot", .value = "\\\\?\\C:\\Program Files\\.\\Quorvel"},
    {.name = "VerbatimTrailingDot", .value = "\\\\?\\C:\\Program Files\\Quorvel."},
    {.name = "VerbatimRealNameEndsInDot", .value = "\\\\?\\C:\\Program Files\\Dotted.", .wine = "dotted", .wineLoadLibrary = "-"},
    {.name = "VerbatimLastTrailingDot", .value = "\\\\?\\C:\\Program Files\\Quorvel\\Pano.exe.", .whole = true},
    {.name = "VerbatimForwardSlashes", .value = "\\\\?\\C:/Program Files/Quorvel"},
    {.name = "VerbatimForwardSlashPrefix", .value = "//?/C:/Program Files/Quorvel", .wine = "quorvel"},
    {.name = "VerbatimLetterCase", .value = "\\\\?\\c:\\program files\\QUORVEL", .wine = "quorvel"},
    {.name = "VerbatimUnc", .value = "\\\\?\\UNC\\fileserver\\apps\\Quorvel", .wine = "unc"},
    {.name = "VerbatimDriveZ", .value = "\\\\?\\Z:{W}\\unix\\Quorvel", .wine = "unix"},
    {.name = "NtPrefix", .value = "\\??\\C:\\Program Files\\Quorvel", .wine = "quorvel", .wineLoadLibrary = "-"},
    {.name = "NtPrefixDotDot", .value = "\\??\\C:\\Program Files\\Other\\..\\Quorvel"},

    // The current drive and folder.
    {.name = "RelativeOnC", .value = "Quorvel", .cwd = "drive_c/Program Files", .wine = "quorvel"},
    {.name = "DriveRelativeOnC", .value = "C:Quorvel", .cwd = "drive_c/Program Files", .wine = "quorvel"},
    {.name = "RootRelativeOnC", .value = "\\Quorvel", .cwd = "drive_c/Program Files", .wine = "c-root"},
    {.name = "RootRelativeSlashOnC", .value = "/Quorvel", .cwd = "drive_c/Program Files", .wine = "c-root"},
    {.name = "OtherDriveRelativeOnC", .value = "D:Quorvel", .cwd = "drive_c/Program Files", .wine = "d-root"},
    {.name = "RelativeDotDotOnC", .value = "..\\Quorvel", .cwd = "drive_c/Program Files", .wine = "c-root"},
    {.name = "RelativeDotDotStopsAtTheDrive", .value = "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\Quorvel", .cwd = "drive_c/Program Files", .wine = "c-root"},
    // A name that starts with '/' is a Unix path when its folder exists there,
    // whatever the current drive; otherwise it is a path on that drive.
    {.name = "UnixAbsoluteOnC", .value = "{U}/unix/Quorvel", .cwd = "drive_c/Program Files", .wine = "unix"},
    {.name = "UnixAbsoluteFolderMissingOnC", .value = "{U}/unix/Missing", .cwd = "drive_c/Program Files", .wine = "c-mirror"},
    {.name = "UnixAbsoluteFileMissingOnC", .value = "{U}/unix/Other", .cwd = "drive_c/Program Files"},
    {.name = "UnixAbsoluteBackslashesOnC", .value = "{W}\\unix\\Missing", .cwd = "drive_c/Program Files", .wine = "c-mirror"},
    {.name = "RootRelativeOnD", .value = "\\Quorvel", .cwd = "drive_d/Work", .wine = "d-root"},
    {.name = "DriveRelativeOnD", .value = "D:Quorvel", .cwd = "drive_d/Work", .wine = "d-work"},
    {.name = "OtherDriveRelativeOnD", .value = "C:Quorvel", .cwd = "drive_d/Work", .wine = "c-root"},
    {.name = "RelativeOnD", .value = "Quorvel", .cwd = "drive_d/Work", .wine = "d-work"},
    {.name = "RootRelativeOnZ", .value = "\\Quorvel"},
    {.name = "RootRelativeUnixOnZ", .value = "{U}\\unix\\Quorvel", .wine = "unix"},
    {.name = "RelativeOnZ", .value = "Quorvel", .wine = "unix"},
    {.name = "DriveRelativeZOnZ", .value = "Z:Quorvel", .wine = "unix"},
    {.name = "DriveRelativeCOnZ", .value = "C:Quorvel", .wine = "c-root"},
};

std::string Replaced(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void WriteText(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Backslashed(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

std::string Value(const Row& row, const fs::path& prefix) {
  return Replaced(Replaced(std::string(row.value), "{U}", prefix.string()), "{W}",
                  Backslashed(prefix.string()));
}

std::string WinIni(const Row& row, const fs::path& prefix) {
  std::string ini = row.utf8Mark ? "\xEF\xBB\xBF" : "";
  ini += "[Quorvel Install]\r\n";
  if (!row.noKey) ini += "InstallDirectory=" + Value(row, prefix) + "\r\n";
  if (!row.utf16) return ini;
  std::string wide = "\xFF\xFE";
  for (const char16_t unit : Utf16(ini)) {
    wide += static_cast<char>(unit & 0xFFU);
    wide += static_cast<char>(unit >> 8U);
  }
  return wide;
}

void Symlink(const fs::path& target, const fs::path& link) {
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_directories(link.parent_path());
  fs::create_directory_symlink(target, link);
}

// The files every row looks for, below `prefix`, which may be a prefix Wine
// made (its c: and z: already there) or an empty folder.
void LayOut(const fs::path& prefix) {
  const auto plant = [&prefix](const fs::path& folder, const char* name) {
    fs::create_directories(prefix / folder);
    WriteBytes(prefix / folder / "Pano.exe", BuildPeWithVersion(TypicalVersion({{"Comments", name}})));
  };
  plant("drive_c/Program Files/Quorvel", "quorvel");
  plant("drive_c/Quorvel", "c-root");
  plant("drive_c/Program Files/M\xC3\xBCller Optik", "mueller");
  plant("drive_c/Program Files/M\xC3\x83\xC2\xBCller Optik", "mojibake");
  plant("drive_c/Program Files/\xE2\x82\xACuro", "euro");
  plant("drive_c/Program Files/\xC5\x92UVRE", "oeuvre");
  plant("drive_c/Program Files/STRASSE", "strasse");
  plant("drive_c/Program Files/Dotted.", "dotted");
  for (const auto& [folder, name] : {std::pair{"Quo?vel", "question"}, {"Quo*vel", "asterisk"},
                                     {"Quo\"vel", "quote"}, {"Quo<vel", "less"}, {"Quo>vel", "greater"}, {"Quo|vel", "bar"},
                                     {"Quo:vel", "colon"}, {"Quo\x01vel", "control"}}) {
    plant(fs::path("drive_c/Program Files") / folder, name);
  }
  plant("drive_c/Program Files/\xC2\x81x", "c1");
  plant("drive_c/Program Files/\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB "
        "\xD0\xA1\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD1\x81", "cyrillic");
  plant("drive_c/Program Files/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/\xE8\xA1\xA8\xE7\xA4\xBA", "japanese");
  plant("drive_c/Program Files/a" + Repeat(kSoUtf8, 56), "japanese-130");
  plant("drive_c/Program Files/" + Repeat(kSoUtf8, 56), "japanese-cut");
  plant("drive_c/Program Files/\xE5\x8A\x9F", "chinese");
  plant("drive_c/Program Files/\xEB\x98\xA0", "korean");
  // compare-paths.sh runs the probe from host/, as a host program.
  plant("host/FAILURE", "host");
  plant("unix/FAILURE", "failure-cwd");
  plant("drive_d/Quorvel", "d-root");
  plant("drive_d/Work/Quorvel", "d-work");
  plant("shares/apps/Quorvel", "unc");
  plant("unix/Quorvel", "unix");
  // The prefix's own Unix path again below C:, for '/' names that are not
  // Unix paths.
  const fs::path mirror = fs::path("drive_c") / prefix.relative_path();
  plant(mirror / "unix/Missing", "c-mirror");
  plant(mirror / "unix/Other", "c-mirror");
  fs::create_directories(prefix / "unix/Other");
  fs::create_directories(prefix / "drive_c/Program Files/Other");
  fs::create_directories(prefix / "drive_c/Program Files/Quorvel/Sub");
  fs::create_directories(prefix / "drive_c/windows");
  Symlink("Program Files/Quorvel", prefix / "drive_c/Linked");
  if (!fs::exists(prefix / "dosdevices/c:")) Symlink("../drive_c", prefix / "dosdevices/c:");
  if (!fs::exists(prefix / "dosdevices/z:")) Symlink("/", prefix / "dosdevices/z:");
  Symlink("../drive_d", prefix / "dosdevices/d:");
  Symlink("../../../shares/apps", prefix / "dosdevices/unc/fileserver/apps");
  Symlink("../../../shares/apps", prefix / "dosdevices/unc/file?server/apps");
}

// The current folder as Wine names it: below drive_c or drive_d on C: or D:,
// anything else on Z:.
std::string WindowsFolder(const fs::path& prefix, std::string_view cwd) {
  for (const auto& [folder, drive] : {std::pair{"drive_c"sv, "C:"sv}, std::pair{"drive_d"sv, "D:"sv}}) {
    if (cwd.starts_with(folder)) return std::string(drive) + "\\" + Backslashed(std::string(cwd.substr(folder.size())));
  }
  return "Z:" + Backslashed((prefix / cwd).string());
}

// The Comments string of the file the version functions find, or "-".
std::string Comments(const char* path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return "-";
  std::vector<char> block(size);
  if (GetFileVersionInfoA(path, 0, size, block.data()) == FALSE) return "-";
  void* text = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\Comments", &text, &length) == FALSE ||
      length == 0) {
    return "-";
  }
  return static_cast<const char*>(text);
}

class PathTable : public testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<ScratchDir>("gpvi-paths-");
    LayOut(scratch_->path());
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  static std::unique_ptr<ScratchDir> scratch_;
};

std::unique_ptr<ScratchDir> PathTable::scratch_;

TEST_P(PathTable, FindsTheFileWineFinds) {
  const Row& row = GetParam();
  const fs::path& prefix = scratch_->path();
  const ScopedEnv winePrefix("WINEPREFIX", prefix.string());
  const ScopedEnv winIni("WININI", std::nullopt);
  const ScopedEnv locale("LC_ALL", row.locale);
  const ScopedCurrentPath restoreDirectory;
  fs::current_path(prefix / row.cwd);
  WriteText(prefix / "drive_c/windows/win.ini", WinIni(row, prefix));
  std::string path(AnsiRoom(131), '\0');
  if (row.whole) {
    path = Value(row, prefix);
  } else {
    GetProfileStringA("Quorvel Install", "InstallDirectory", "FAILURE", path.data(), 131);
    path.resize(path.find('\0'));
    path += "\\Pano.exe";
  }
  // The version functions take the Windows name, as the library hands it to
  // them; the file the name resolves to and the file OpenWindowsName opens
  // for it must be the same one.
  EXPECT_EQ(Comments(path.c_str()), row.ours != nullptr ? row.ours : row.wine) << path;
  const auto resolved = module::ResolveWindowsName(path);
  const int fd = module::OpenWindowsName(path, O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(fd >= 0, resolved.has_value()) << path;
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  ASSERT_EQ(::fstat(fd, &opened), 0);
  ::close(fd);
  ASSERT_EQ(::stat(resolved->c_str(), &named), 0);
  EXPECT_EQ(opened.st_ino, named.st_ino) << path;
}

// Not a check: with GPVI_PATH_ORACLE_PREFIX and GPVI_PATH_ORACLE_DIR set,
// lays the table's files out in that Wine prefix and writes every row as
// files for tests/paths/oracle/compare-paths.sh, which asks Wine.
TEST(PathOracle, WriteCases) {
  const char* prefixVariable = std::getenv("GPVI_PATH_ORACLE_PREFIX");
  const char* dirVariable = std::getenv("GPVI_PATH_ORACLE_DIR");
  if (prefixVariable == nullptr || dirVariable == nullptr) {
    GTEST_SKIP() << "GPVI_PATH_ORACLE_PREFIX or GPVI_PATH_ORACLE_DIR not set";
  }
  const fs::path prefix = prefixVariable;
  const fs::path dir = dirVariable;
  LayOut(prefix);
  // Each locale's rows are numbered from 0.
  std::map<std::string, int> next;
  for (const Row& row : kRows) {
    const fs::path base = dir / row.locale / std::to_string(next[row.locale]++);
    fs::create_directories(base.parent_path());
    WriteText(base.string() + ".ini", WinIni(row, prefix));
    WriteText(base.string() + ".cwd", WindowsFolder(prefix, row.cwd) + "\n");
    if (row.whole) WriteText(base.string() + ".name", Value(row, prefix));
    WriteText(base.string() + ".expect", std::string(row.name) + "\n" + row.wine + "\n" +
                                             (row.wineLoadLibrary != nullptr ? row.wineLoadLibrary : row.wine) + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PathTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace gpvi::test
