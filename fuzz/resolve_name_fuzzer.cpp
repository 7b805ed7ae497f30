// The name-to-path resolution over arbitrary names, against a small tree of
// folders whose names differ in letter case, with a drive letter and a
// current directory inside it.
#include <sys/stat.h>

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
};

Tree& NameTree() {
  static Tree tree;
  return tree;
}

void RemoveTree() {
  std::error_code ignored;
  fs::remove_all(NameTree().root, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "gpvi-fuzz-names-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  Tree& tree = NameTree();
  tree.root = pattern;
  const fs::path drive = tree.root / "drive_c";
  for (const char* dir : {"Program Files/Quorvel", "program files/QUORVEL", "work/Sub dir",
                          "work/sub DIR/a", "A/b/C", "a/B/c"}) {
    fs::create_directories(drive / dir);
  }
  for (const char* file : {"Program Files/Quorvel/Pano.exe", "Program Files/Quorvel/pano.EXE",
                           "work/fg.exe", "a/B/c/x"}) {
    std::ofstream(drive / file) << "x";
  }
  fs::create_directories(tree.root / "dosdevices");
  fs::create_directory_symlink("../drive_c", tree.root / "dosdevices" / "c:");
  fs::create_directory_symlink("loop", drive / "work" / "loop");
  tree.context.winePrefix = tree.root.string();
  tree.context.currentDirectory = (drive / "work").string();
  if (std::atexit(RemoveTree) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using gpvi::fuzz::Require;
  const std::string_view name(reinterpret_cast<const char*>(data), size);  // NOLINT
  const auto& context = NameTree().context;
  const auto path = gpvi::module::ResolveWindowsName(name, context);
  if (!path) return 0;
  Require(!path->empty() && path->front() == '/', "an absolute path");
  Require(path->find('\0') == std::string::npos, "no NUL in the path");
  Require(path->find("//") == std::string::npos, "separators collapsed");
  struct stat info {};
  Require(::lstat(path->c_str(), &info) == 0 || ::stat(path->c_str(), &info) == 0,
          "the path exists");
  // ".." never climbs out of a drive.
  if (name.size() >= 3 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':' &&
      (name[2] == '\\' || name[2] == '/')) {
    Require(path->starts_with(*context.winePrefix + "/dosdevices/c:"), "inside the drive");
  }
  Require(gpvi::module::ResolveWindowsName(name, context) == path, "the same answer again");
  return 0;
}
