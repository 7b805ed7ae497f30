// The name-to-path resolution over arbitrary names, against a small prefix:
// folders whose names differ in letter case, drives C: and D:, a network
// share, a folder whose name ends in a dot, a self-link, and the current
// directory inside C:. OpenWindowsName runs with the process's environment
// and directory set to the same, so it must open what ResolveWindowsName
// names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/module/resolve_name.h"
#include "require.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path root;
  gpvi::module::NameContext context;
  int work = -1;  // the current directory of the names
  int home = -1;  // the fuzzer's own, where it writes its files
};

Tree& NameTree() {
  static Tree tree;
  return tree;
}

void RemoveTree() {
  std::error_code ignored;
  fs::remove_all(NameTree().root, ignored);
}

bool StartsWithDrive(std::string_view name, char letter) {
  return name.size() >= 3 && (name[0] | 0x20) == letter && name[1] == ':' &&
         (name[2] == '\\' || name[2] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "gpvi-fuzz-names-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  Tree& tree = NameTree();
  tree.root = fs::canonical(pattern);
  const fs::path drive = tree.root / "drive_c";
  for (const char* dir : {"Program Files/Quorvel", "program files/QUORVEL", "work/Sub dir",
                          "work/sub DIR/a", "A/b/C", "a/B/c", "Dotted.", "M\xC3\xBCller"}) {
    fs::create_directories(drive / dir);
  }
  for (const char* file : {"Program Files/Quorvel/Pano.exe", "Program Files/Quorvel/pano.EXE",
                           "work/fg.exe", "a/B/c/x", "Dotted./Pano.exe", "M\xC3\xBCller/x"}) {
    std::ofstream(drive / file) << "x";
  }
  fs::create_directories(tree.root / "drive_d/Work");
  fs::create_directories(tree.root / "shares/apps/Quorvel");
  fs::create_directories(tree.root / "dosdevices/unc/fileserver");
  fs::create_directory_symlink("../drive_c", tree.root / "dosdevices" / "c:");
  fs::create_directory_symlink("../drive_d", tree.root / "dosdevices" / "d:");
  fs::create_directory_symlink("../../../shares/apps", tree.root / "dosdevices/unc/fileserver/apps");
  fs::create_directory_symlink("loop", drive / "work" / "loop");
  fs::create_directory_symlink(".", drive / "work" / "self");
  tree.context.winePrefix = tree.root.string();
  tree.context.currentDirectory = (drive / "work").string();
  // OpenWindowsName reads the process's own context.
  if (setenv("WINEPREFIX", tree.root.c_str(), 1) != 0) std::abort();
  tree.work = ::open((drive / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  tree.home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tree.work < 0 || tree.home < 0) std::abort();
  if (std::atexit(RemoveTree) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using gpvi::fuzz::Require;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const Tree& tree = NameTree();
  const auto& context = tree.context;
  const auto path = gpvi::module::ResolveWindowsName(name, context);

  // Only for this call: libFuzzer names its corpus and artifacts relative to
  // its own directory.
  Require(::fchdir(tree.work) == 0, "enter the names' directory");
  const int fd = gpvi::module::OpenWindowsName(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  Require(::fchdir(tree.home) == 0, "back to the fuzzer's directory");
  struct stat named {};
  const bool reachable = path && ::stat(path->c_str(), &named) == 0;
  if (fd >= 0) {
    struct stat opened {};
    Require(::fstat(fd, &opened) == 0, "fstat of the opened file");
    ::close(fd);
    Require(reachable, "OpenWindowsName opens only what ResolveWindowsName finds");
    Require(opened.st_dev == named.st_dev && opened.st_ino == named.st_ino,
            "OpenWindowsName opens the file ResolveWindowsName names");
  } else {
    Require(!reachable, "what ResolveWindowsName finds, OpenWindowsName opens");
  }

  if (!path) return 0;
  Require(!path->empty() && path->front() == '/', "an absolute path");
  Require(path->find('\0') == std::string::npos, "no NUL in the path");
  Require(path->find("//") == std::string::npos, "separators collapsed");
  struct stat info {};
  Require(::lstat(path->c_str(), &info) == 0 || ::stat(path->c_str(), &info) == 0,
          "the path exists");
  // ".." never climbs out of a drive, nor out of a share.
  for (const char letter : {'c', 'd'}) {
    if (StartsWithDrive(name, letter)) {
      Require(path->starts_with(*context.winePrefix + "/dosdevices/" + letter + ":"),
              "inside the drive");
    }
  }
  if (name.size() > 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/') &&
      name[2] != '.' && name[2] != '?') {
    Require(path->starts_with(*context.winePrefix + "/dosdevices/unc/"), "inside the shares");
  }
  Require(gpvi::module::ResolveWindowsName(name, context) == path, "the same answer again");
  return 0;
}
