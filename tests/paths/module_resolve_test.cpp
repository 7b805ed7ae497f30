// SPDX-License-Identifier: MIT
// Name → path resolution over a real directory tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/module/resolve_name.h"
#include "support/scoped_state.h"

namespace fs = std::filesystem;
using gpvi::module::NameContext;
using gpvi::module::ResolveWindowsName;
using gpvi::test::ScopedCurrentPath;
using gpvi::test::ScopedEnv;
using gpvi::test::ScratchDir;

namespace {

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::string Backslashed(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// root/ holds a Wine-style prefix and a plain tree:
//   prefix/dosdevices/c: -> ../drive_c
//   prefix/drive_c/Program Files/App/App.exe
//   tree/Dir/File.DLL, tree/Dir/file.dll, tree/Dir/Readme.TXT
//   tree/Dir/Pair/ONE.txt, tree/Dir/Pair/one.TXT
//   tree/sub/deeper/target.bin
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "prefix/dosdevices");
    fs::create_directory_symlink("../drive_c", root_ / "prefix/dosdevices/c:");
    Touch(root_ / "prefix/drive_c/Program Files/App/App.exe");
    for (const char* file : {"Dir/File.DLL", "Dir/file.dll", "Dir/Readme.TXT",
                             "Dir/Pair/ONE.txt", "Dir/Pair/one.TXT",
                             "sub/deeper/target.bin"}) {
      Touch(root_ / "tree" / file);
    }
  }
  [[nodiscard]] NameContext Context() const {
    return {prefix_, tree_ + "/sub"};
  }

  const ScratchDir scratch_{"gpvi-resolve-"};
  const fs::path root_ = scratch_.path();
  const std::string prefix_ = (root_ / "prefix").string();
  const std::string tree_ = (root_ / "tree").string();
};

TEST_F(ResolveTest, NamesMapToTheFilesTheyDenote) {
  struct Case {
    std::string name;
    std::optional<std::string> expected;  // relative to root_
  };
  const std::string tree = tree_;
  const std::string drive = "prefix/dosdevices/c:";
  const Case cases[] = {
      // Separators: either kind, repeated, mixed, trailing.
      {tree + "/Dir/file.dll", "tree/Dir/file.dll"},
      {Backslashed(tree) + "\\Dir\\file.dll", "tree/Dir/file.dll"},
      {tree + "\\\\Dir/\\/file.dll", "tree/Dir/file.dll"},
      // Two leading separators start a network share's name, as on Windows.
      {"//" + tree + "/Dir/file.dll", std::nullopt},
      {tree + "\\Dir\\", "tree/Dir"},
      // Case: an exact entry wins over one that differs only in case; a
      // case-insensitive match takes the first of several in byte order.
      {tree + "/Dir/File.DLL", "tree/Dir/File.DLL"},
      {tree + "/dir/FILE.dll", "tree/Dir/File.DLL"},
      {tree + "/DIR/readme.txt", "tree/Dir/Readme.TXT"},
      {tree + "/Dir/pair/One.Txt", "tree/Dir/Pair/ONE.txt"},
      {tree + "/Dir/Pair/one.TXT", "tree/Dir/Pair/one.TXT"},
      // Drive letters, either case, either separator, under the prefix.
      {"C:\\Program Files\\App\\App.exe", drive + "/Program Files/App/App.exe"},
      {"c:/program files/app/app.EXE", drive + "/Program Files/App/App.exe"},
      {"C:", drive},
      {"C:\\", drive},
      {"C:Program Files", drive + "/Program Files"},
      {"D:\\Program Files", std::nullopt},
      // Relative names, against the current directory (tree/sub).
      {"deeper\\target.bin", "tree/sub/deeper/target.bin"},
      {".\\DEEPER\\.\\Target.bin", "tree/sub/deeper/target.bin"},
      {"..\\Dir\\file.dll", "tree/Dir/file.dll"},
      // "." and ".." act on the text, before the file system is asked, so a
      // missing directory that ".." takes away does not matter, and ".."
      // stops at the root or the drive.
      {tree + "/Dir/missing/../file.dll", "tree/Dir/file.dll"},
      {"/../../.." + tree + "/Dir/file.dll", "tree/Dir/file.dll"},
      {"C:\\..\\..\\Program Files", drive + "/Program Files"},
      // Missing components, or a file used as a directory.
      {tree + "/Dir/nothing.dll", std::nullopt},
      {tree + "/nothing/file.dll", std::nullopt},
      {tree + "/Dir/file.dll/more", std::nullopt},
      // A trailing separator asks for a directory.
      {tree + "/Dir/file.dll/", std::nullopt},
      {tree + "/Dir/file.dll\\.", "tree/Dir/file.dll"},
      // Trailing dots and spaces: one dot of an inner component, all of the
      // last; a component that the trimming leaves as ".." names nothing.
      {tree + "/Dir./file.dll. . ", "tree/Dir/file.dll"},
      {tree + "/Dir../file.dll", std::nullopt},
      {tree + "/Dir/.../file.dll", std::nullopt},
      // Verbatim names have no Unix form of their own.
      {"\\\\?\\" + Backslashed(tree) + "\\Dir\\file.dll", std::nullopt},
      {"\\\\?\\C:\\Program Files\\App\\App.exe", drive + "/Program Files/App/App.exe"},
      {"\\\\?\\GLOBALROOT\\Device\\x", std::nullopt},
      {"\\\\?\\C:", drive},
      {"\\\\?\\", std::nullopt},
      {"\\\\.\\", std::nullopt},
      // A share with no share name, or a dot for one, names nothing.
      {"\\\\server", std::nullopt},
      {"\\\\..\\c:\\Program Files", std::nullopt},
      {"", std::nullopt},
      {tree + "/Dir/file.dll" + std::string(1, '\0') + "x", std::nullopt},
      {tree + "/Dir/" + std::string(300, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = ResolveWindowsName(c.name, Context());
    if (c.expected) {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, (root_ / *c.expected).string());
    } else {
      EXPECT_FALSE(path.has_value()) << *path;
    }
  }
}

// Past ASCII a component matches as Windows matches it (letter_case_test.cpp
// has the rule); here the entries found, whose names may be longer or
// shorter than the component, are written into the path in its place.
TEST_F(ResolveTest, CaseIsIgnoredPastAsciiAsWindowsIgnoresIt) {
  const std::string drive = "prefix/dosdevices/c:";
  for (const char* file :
       {"\xC3\x9C" "ber/a.txt",                 // Über
        "\xD0\x9A\xD0\xB2\xD0\xBE/a.txt",       // Кво
        "\xCE\xA3\xCE\xBF/a.txt",               // Σο
        "\xE2\xB1\xAF" "a/\xC9\x90" "b/a.txt",  // Ɐa/ɐb: Ɐ 3 bytes, ɐ 2
        "Several/\xC3\xBC" "ber", "Several/\xC3\x9C" "BER", "Several/\xC3\x9C" "ber",
        "caf\xE9/a.txt"}) {                       // no UTF-8
    Touch(root_ / "prefix/drive_c" / file);
  }
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"C:\\\xC3\xBC" "ber\\A.TXT", drive + "/\xC3\x9C" "ber/a.txt"},
      {"C:\\\xC3\xBC" "BER\\a.txt", drive + "/\xC3\x9C" "ber/a.txt"},
      {"C:\\\xD0\xBA\xD0\xB2\xD0\xBE\\a.txt",
       drive + "/\xD0\x9A\xD0\xB2\xD0\xBE/a.txt"},
      {"C:\\\xCF\x83\xCE\xBF\\a.txt", drive + "/\xCE\xA3\xCE\xBF/a.txt"},
      {"C:\\\xCF\x82\xCE\xBF\\a.txt", std::nullopt},  // final sigma
      // Windows-1252, read as such: \xFC is ü.
      {"C:\\\xFC" "BER\\a.txt", drive + "/\xC3\x9C" "ber/a.txt"},
      // A component shorter, then one longer, than the entry it finds.
      {"C:\\\xC9\x90" "A\\\xE2\xB1\xAF" "B\\A.txt",
       drive + "/\xE2\xB1\xAF" "a/\xC9\x90" "b/a.txt"},
      // Several entries match: the first in byte order.
      {"C:\\several\\\xC3\xBC" "Ber", drive + "/Several/\xC3\x9C" "BER"},
      // An entry that is no UTF-8, asked for with U+FFFD in its place.
      {"C:\\CAF\xEF\xBF\xBD\\a.txt", drive + "/caf\xE9/a.txt"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const auto path = ResolveWindowsName(name, Context());
    if (expected) {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, (root_ / *expected).string());
    } else {
      EXPECT_FALSE(path.has_value()) << *path;
    }
  }
}

TEST_F(ResolveTest, NamesOfAnySizeStayBounded) {
  // A directory that contains itself: every component exists, so only the
  // length limit ends the walk.
  fs::create_directory_symlink(".", root_ / "tree/Dir/self");
  std::string endless = tree_ + "/Dir";
  for (int i = 0; i < 200'000; ++i) endless += "\\self";
  EXPECT_FALSE(ResolveWindowsName(endless + "\\file.dll", Context()));
  EXPECT_FALSE(ResolveWindowsName(tree_ + "/Dir/" + std::string(100'000, 'a'), Context()));

  // Just as long, but collapsing to something short: found.
  std::string detour;
  for (int i = 0; i < 100'000; ++i) detour += "Dir\\..\\.\\";
  EXPECT_EQ(ResolveWindowsName(tree_ + "/" + detour + "Dir/file.dll", Context()),
            tree_ + "/Dir/file.dll");
  // Windows-1252 bytes grow to three UTF-8 bytes each: still bounded.
  EXPECT_FALSE(ResolveWindowsName(tree_ + "/Dir/" + std::string(2'000, '\x80'), Context()));
  EXPECT_FALSE(gpvi::module::MapWindowsName(tree_ + "/" + std::string(2'000, '\x80'), Context()));

  std::string climbing;
  for (int i = 0; i < 100'000; ++i) climbing += "../";
  EXPECT_EQ(ResolveWindowsName(climbing + tree_.substr(1) + "/Dir", Context()),
            tree_ + "/Dir");
}

TEST_F(ResolveTest, MappingTakesComponentsAsWrittenAndMarksDirectories) {
  using gpvi::module::MapWindowsName;
  EXPECT_EQ(MapWindowsName("c:\\PROGRAM FILES\\x.", Context()),
            prefix_ + "/dosdevices/c:/PROGRAM FILES/x");
  EXPECT_EQ(MapWindowsName("C:\\Program Files\\", Context()),
            prefix_ + "/dosdevices/c:/Program Files/");
  EXPECT_EQ(MapWindowsName("C:\\M\xFCller", Context()), prefix_ + "/dosdevices/c:/M\xC3\xBCller");
  EXPECT_EQ(MapWindowsName("\\\\Server\\Share\\x", Context()),
            prefix_ + "/dosdevices/unc/Server/Share/x");
  // A name that starts with '/' is first a Unix path.
  EXPECT_EQ(MapWindowsName(tree_ + "/Dir", Context()), tree_ + "/Dir");
}

// The file a descriptor refers to is the file the resolver names: the name
// taken as written opens it at once, and one that differs in case or needs
// the rarer rules finds it after the search.
TEST_F(ResolveTest, OpeningFindsTheFileTheNameDenotes) {
  const ScopedCurrentPath restoreDirectory;
  fs::current_path(tree_ + "/sub");
  Touch(root_ / "tree/Dir/M\xC3\xBCller.txt");
  ScopedEnv winePrefix("WINEPREFIX", prefix_ + "//");
  const auto sameFile = [](int fd, const fs::path& expected) {
    struct stat opened {};
    struct stat wanted {};
    const bool same = fd >= 0 && ::fstat(fd, &opened) == 0 &&
                      ::stat(expected.c_str(), &wanted) == 0 &&
                      opened.st_ino == wanted.st_ino && opened.st_dev == wanted.st_dev;
    if (fd >= 0) ::close(fd);
    return same;
  };
  const std::string tree = tree_;
  const std::string app = "prefix/drive_c/Program Files/App/App.exe";
  const std::pair<std::string, std::string> cases[] = {
      {tree + "/Dir/file.dll", "tree/Dir/file.dll"},
      {tree + "\\Dir/\\/file.dll", "tree/Dir/file.dll"},
      {tree + "/Dir/missing/../file.dll", "tree/Dir/file.dll"},
      {"/../../.." + tree + "/Dir/./file.dll", "tree/Dir/file.dll"},
      {tree + "/Dir/file.dll. . ", "tree/Dir/file.dll"},
      {tree + "/Dir./file.dll", "tree/Dir/file.dll"},
      {tree + "/dir/FILE.dll", "tree/Dir/File.DLL"},
      {tree + "/Dir/M\xC3\xBCller.txt", "tree/Dir/M\xC3\xBCller.txt"},
      {tree + "/Dir/M\xFCller.txt", "tree/Dir/M\xC3\xBCller.txt"},
      {"C:\\Program Files\\App\\App.exe", app},
      {"C:/Program Files//App\\.\\App.exe.", app},
      {"c:\\..\\..\\Program Files\\App\\App.exe", app},
      {"c:\\program files\\app\\app.EXE", app},
      {"deeper\\target.bin", "tree/sub/deeper/target.bin"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_TRUE(sameFile(gpvi::module::OpenWindowsName(name, O_RDONLY), root_ / expected))
        << name;
  }
  // The prefix under $HOME when WINEPREFIX is unset.
  fs::create_directories(root_ / "home/.wine/dosdevices");
  fs::create_directory_symlink("../../../prefix/drive_c", root_ / "home/.wine/dosdevices/c:");
  winePrefix.Set(std::nullopt);
  const ScopedEnv home("HOME", (root_ / "home").string() + "/");
  EXPECT_TRUE(sameFile(gpvi::module::OpenWindowsName("C:\\Program Files\\App\\App.exe", O_RDONLY),
                       root_ / app));
  // A file asked for as a directory is not opened.
  errno = 0;
  EXPECT_EQ(gpvi::module::OpenWindowsName(tree + "/Dir/file.dll/", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(ResolveTest, OpeningWhatIsNotThereSetsErrno) {
  const ScopedCurrentPath restoreDirectory;
  fs::current_path(tree_ + "/sub");
  const ScopedEnv winePrefix("WINEPREFIX", prefix_);
  for (const std::string& name : {std::string("C:\\nothing"), std::string("\\\\?\\C:\\a\\..\\b"),
                                  std::string()}) {
    errno = 0;
    EXPECT_EQ(gpvi::module::OpenWindowsName(name, O_RDONLY), -1) << name;
    EXPECT_EQ(errno, ENOENT) << name;
  }
  errno = 0;
  EXPECT_EQ(gpvi::module::OpenWindowsName("C:\\" + std::string(300, 'a'), O_RDONLY), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(ResolveTest, WithoutAPrefixOrDirectoryTheirNamesDenoteNothing) {
  const NameContext none;
  EXPECT_FALSE(ResolveWindowsName("C:\\Program Files", none));
  EXPECT_FALSE(ResolveWindowsName("deeper", none));
  EXPECT_TRUE(ResolveWindowsName(tree_ + "/Dir", none));
}

TEST_F(ResolveTest, TheProcessContextComesFromTheEnvironmentAndDirectory) {
  const ScopedCurrentPath restoreDirectory;
  fs::current_path(tree_ + "/sub");
  ScopedEnv winePrefix("WINEPREFIX", prefix_);
  EXPECT_EQ(ResolveWindowsName("deeper/TARGET.BIN"), tree_ + "/sub/deeper/target.bin");
  EXPECT_EQ(ResolveWindowsName("c:\\program files"),
            prefix_ + "/dosdevices/c:/Program Files");

  // An empty WINEPREFIX counts as unset: $HOME/.wine.
  fs::create_directories(root_ / "home/.wine/dosdevices");
  fs::create_directory_symlink("../../../prefix/drive_c", root_ / "home/.wine/dosdevices/c:");
  winePrefix.Set("");
  const ScopedEnv home("HOME", (root_ / "home").string());
  EXPECT_EQ(ResolveWindowsName("C:\\Program Files"),
            (root_ / "home/.wine/dosdevices/c:/Program Files").string());
  winePrefix.Set(std::nullopt);
  EXPECT_EQ(ResolveWindowsName("C:\\Program Files"),
            (root_ / "home/.wine/dosdevices/c:/Program Files").string());
}

}  // namespace
