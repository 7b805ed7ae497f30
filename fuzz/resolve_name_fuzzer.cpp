// SPDX-License-Identifier: MIT
// The name-to-path resolution over arbitrary names, against a small prefix
// laid out from a model held in memory: folders whose names differ in letter
// case (in ASCII, Latin-1 and Cyrillic letters), drives C: and D:, a network share, a folder whose name ends in a
// dot, a self-link and a link to itself, and the current directory inside
// C:. For the forms the model reads (drive letters, "\..." on the current
// drive, relative names, shares) the mapping and the resolution must give
// what a plain reading of the Windows rules over the model gives, with no
// file system in between. For every name, OpenWindowsName runs with the
// process's environment and directory set to the same, so it must open what
// ResolveWindowsName names. The first byte of an input picks the user's
// locale (user_locale.h), whose ANSI code page a name that is no UTF-8 is
// read in; the rest is the name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/module/resolve_name.h"
#include "platform/text/ansi_code_page.h"
#include "platform/text/utf8_decoder.h"
#include "platform/text/utf8_encoding.h"
#include "require.h"
#include "user_locale.h"

namespace {

namespace fs = std::filesystem;
using gpvi::fuzz::Require;

// ---------------------------------------------------------------------------
// The model of the prefix.

struct Node {
  enum Kind { kDirectory, kFile, kSelfLink, kLoopLink } kind = kDirectory;
  std::map<std::string, Node> entries;  // in byte order
};

Node& Add(Node& folder, const std::string& path, Node::Kind kind = Node::kDirectory) {
  Node* node = &folder;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    node = &node->entries[path.substr(start, end - start)];
    start = end + 1;
  }
  node->kind = kind;
  return *node;
}

struct Model {
  Node driveC, driveD, unc;
};

Model MakeModel() {
  Model m;
  for (const char* dir : {"Program Files/Quorvel", "program files/QUORVEL", "work/Sub dir",
                          "work/sub DIR/a", "A/b/C", "a/B/c", "Dotted.", "M\xC3\xBCller",
                          // Кворвел, ソフト\表 (trail bytes 0x5C in 932), 功 (in 950)
                          "\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB",
                          "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/\xE8\xA1\xA8", "\xE5\x8A\x9F"}) {
    Add(m.driveC, dir);
  }
  for (const char* file : {"Program Files/Quorvel/Pano.exe", "Program Files/Quorvel/pano.EXE",
                           "work/fg.exe", "a/B/c/x", "Dotted./Pano.exe", "M\xC3\xBCller/x",
                           "\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB/\xD0\xAF"}) {
    Add(m.driveC, file, Node::kFile);
  }
  Add(m.driveC, "work/loop", Node::kLoopLink);
  Add(m.driveC, "work/self", Node::kSelfLink);
  Add(m.driveD, "Work");
  Add(m.unc, "fileserver/apps/Quorvel");
  return m;
}

void Create(const fs::path& at, const Node& folder) {
  fs::create_directories(at);
  for (const auto& [name, node] : folder.entries) {
    switch (node.kind) {
      case Node::kDirectory:
        Create(at / name, node);
        break;
      case Node::kFile:
        std::ofstream(at / name) << "x";
        break;
      case Node::kSelfLink:
        fs::create_directory_symlink(".", at / name);
        break;
      case Node::kLoopLink:
        fs::create_directory_symlink(name, at / name);
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The reference reading: the Windows rules as a list of components.

struct Components {
  std::vector<std::string> names;
  bool directory = false;
  std::size_t lowest = 0;  // the fewest names held at any moment
};

bool Separator(char c) { return c == '\\' || c == '/'; }

bool Refused(std::string_view component) {
  for (const char c : component) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("\"*<>?|").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// False when the text names nothing.
bool Normalise(std::string_view text, std::size_t floor, Components& out) {
  out.lowest = out.names.size();
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size() && !text.empty(); ++i) {
    if (i == text.size() || Separator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.directory = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name(parts[i]);
    const bool last = i + 1 == parts.size();
    out.directory = name.empty();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (out.names.size() > floor) out.names.pop_back();
      out.lowest = std::min(out.lowest, out.names.size());
      continue;
    }
    if (last) {
      const std::size_t keep = name.find_last_not_of(". ");
      name.resize(keep == std::string::npos ? 0 : keep + 1);
      if (name.empty()) {
        out.directory = true;
        continue;
      }
    } else if (name.back() == '.') {
      name.pop_back();
      if (name.empty() || name == "." || name == "..") return false;
    }
    if (Refused(name)) return false;
    out.names.push_back(name);
  }
  return true;
}

// Letter case as the model reads it, apart from the library's table: the
// ASCII letters, the Latin-1 ones (à to þ but ÷, 32 above their capitals)
// and the basic Cyrillic ones (а to я 32 above theirs, ѐ to џ 80), as
// Windows maps them. The model's entries hold no other letters, and Windows
// maps no other character onto these, so over the model this is the rule.
char32_t ModelUpper(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x430 && c <= 0x44F)) {
    return c - 32;
  }
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// Both are well-formed UTF-8: the model's names, and a name the reference
// has read.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto bytes = [](std::string_view text) {
    return gpvi::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = gpvi::NextUtf8OfText(*bytes(a).From(i));
    const auto y = gpvi::NextUtf8OfText(*bytes(b).From(j));
    if (ModelUpper(x.code) != ModelUpper(y.code)) return false;
    i += x.length;
    j += y.length;
  }
  return i == a.size() && j == b.size();
}

// What the reference expects of a name: the path it maps to and the path it
// resolves to (nothing: none).
struct Expected {
  std::optional<std::string> mapped;
  std::optional<std::string> resolved;
};

constexpr std::size_t kLongestPath = PATH_MAX - 1;

// `names` below `anchor` (a Linux path) in the model's `top`.
Expected Read(const std::string& anchor, const Node* top, const Components& c,
              std::size_t modelFrom = 0) {
  std::string mapped = anchor;
  for (const std::string& name : c.names) mapped += "/" + name;
  if (mapped.size() > kLongestPath) return {};
  Expected e;
  e.mapped = mapped + (c.directory ? "/" : "");
  if (e.mapped->size() > kLongestPath) e.mapped.reset();

  // The names before `modelFrom` are the current directory's own, which
  // exist as written.
  std::string path = anchor;
  for (std::size_t i = 0; i < modelFrom; ++i) path += "/" + c.names[i];
  const Node* node = top;
  for (std::size_t i = modelFrom; i < c.names.size(); ++i) {
    if (node == nullptr || node->kind != Node::kDirectory) return e;
    const std::string& wanted = c.names[i];
    auto found = node->entries.find(wanted);
    if (found == node->entries.end()) {
      found = std::find_if(node->entries.begin(), node->entries.end(), [&](const auto& entry) {
        return SameIgnoringCase(entry.first, wanted);
      });
    }
    if (found == node->entries.end()) return e;
    path += "/" + found->first;
    if (found->second.kind != Node::kSelfLink) node = &found->second;
  }
  const bool mustBeDirectory = c.directory || c.names.empty();
  if (node == nullptr || (mustBeDirectory && node->kind != Node::kDirectory)) return e;
  e.resolved = path.empty() ? "/" : path;
  return e;
}

// Nothing when the reference does not read this form of name. A name that
// is no UTF-8 is taken in the user's code page, decoded whole first.
std::optional<Expected> Reference(std::string_view raw, const fs::path& root, const Model& model) {
  std::string text(raw);
  if (!gpvi::IsWellFormedUtf8(raw)) {
    text.resize(gpvi::ansi::kMaxUtf8PerAnsiByte * raw.size());
    const auto decoded =
        gpvi::ansi::DecodeToUtf8(gpvi::ansi::AnsiCodePage(), raw, text);
    text.resize(decoded.written);
  }
  if (text.empty() || text.find('\0') != std::string::npos) return Expected{};
  const std::string devices = root.string() + "/dosdevices";
  const auto drive = [&](char letter) -> const Node* {
    letter = static_cast<char>(letter | 0x20);
    if (letter == 'c') return &model.driveC;
    if (letter == 'd') return &model.driveD;
    return nullptr;
  };
  const auto driveRoot = [&](char letter) {
    return devices + "/" + static_cast<char>(letter | 0x20) + ":";
  };
  const bool letter = text.size() >= 2 && text[1] == ':' &&
                      ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
  Components c;
  if (letter && text.size() > 2 && Separator(text[2])) {
    if (!Normalise(text.substr(2), 0, c)) return Expected{};
    return Read(driveRoot(text[0]), drive(text[0]), c);
  }
  if (letter) {
    // The current directory is C:\work.
    if ((text[0] | 0x20) == 'c') c.names.emplace_back("work");
    if (!Normalise(text.substr(2), 0, c)) return Expected{};
    return Read(driveRoot(text[0]), drive(text[0]), c);
  }
  if (text.size() >= 2 && Separator(text[0]) && Separator(text[1])) {
    if (text.size() >= 3 && (text[2] == '.' || text[2] == '?') &&
        (text.size() == 3 || Separator(text[3]))) {
      return std::nullopt;  // the device namespace
    }
    std::string_view rest = std::string_view(text).substr(2);
    for (int part = 0; part < 2; ++part) {
      std::size_t end = 0;
      while (end < rest.size() && !Separator(rest[end])) ++end;
      const std::string name(rest.substr(0, end));
      if (name.empty() || name == "." || name == ".." || Refused(name)) return Expected{};
      c.names.push_back(name);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (!Normalise(rest, 2, c)) return Expected{};
    return Read(devices + "/unc", &model.unc, c);
  }
  if (text[0] == '\\' && !text.starts_with("\\??\\")) {
    if (!Normalise(text, 0, c)) return Expected{};
    return Read(driveRoot('c'), &model.driveC, c);
  }
  if (Separator(text[0])) return std::nullopt;  // '/' names: Unix paths first
  // Relative: below the Unix path of the current directory while ".." stays
  // inside it, else on C: from its root.
  const fs::path work = root / "drive_c/work";
  for (const auto& part : work.relative_path()) c.names.push_back(part.string());
  const std::size_t depth = c.names.size();
  if (!Normalise(text, 0, c)) return Expected{};
  if (c.lowest >= depth) return Read("", &model.driveC.entries.at("work"), c, depth);
  Components onDrive;
  onDrive.names.emplace_back("work");
  Normalise(text, 0, onDrive);
  return Read(driveRoot('c'), &model.driveC, onDrive);
}

// ---------------------------------------------------------------------------

struct Tree {
  fs::path root;
  Model model;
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
  tree.model = MakeModel();
  Create(tree.root / "drive_c", tree.model.driveC);
  Create(tree.root / "drive_d", tree.model.driveD);
  Create(tree.root / "shares/apps", tree.model.unc.entries.at("fileserver").entries.at("apps"));
  fs::create_directories(tree.root / "dosdevices/unc/fileserver");
  fs::create_directory_symlink("../drive_c", tree.root / "dosdevices" / "c:");
  fs::create_directory_symlink("../drive_d", tree.root / "dosdevices" / "d:");
  fs::create_directory_symlink("../../../shares/apps",
                               tree.root / "dosdevices/unc/fileserver/apps");
  tree.context.winePrefix = tree.root.string();
  tree.context.currentDirectory = (tree.root / "drive_c/work").string();
  // OpenWindowsName reads the process's own context.
  if (setenv("WINEPREFIX", tree.root.c_str(), 1) != 0) std::abort();
  tree.work = ::open((tree.root / "drive_c/work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  tree.home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tree.work < 0 || tree.home < 0) std::abort();
  if (std::atexit(RemoveTree) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  gpvi::fuzz::UseLocale(data[0]);
  const std::string_view name(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Tree& tree = NameTree();
  const auto& context = tree.context;
  const auto path = gpvi::module::ResolveWindowsName(name, context);

  if (const auto expected = Reference(name, tree.root, tree.model)) {
    Require(gpvi::module::MapWindowsName(name, context) == expected->mapped,
            "the mapping is the reference's");
    Require(path == expected->resolved, "the resolution is the reference's");
  }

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
  if (name.size() > 2 && (name[0] == '\\' || name[0] == '/') &&
      (name[1] == '\\' || name[1] == '/') && name[2] != '.' && name[2] != '?') {
    Require(path->starts_with(*context.winePrefix + "/dosdevices/unc/"), "inside the shares");
  }
  Require(gpvi::module::ResolveWindowsName(name, context) == path, "the same answer again");
  return 0;
}
