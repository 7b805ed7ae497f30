#include "platform/module/resolve_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/regular_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/utf8_encoding.h"
#include "platform/trace.h"
#include "platform/wine_prefix.h"

namespace gpvi::module {
namespace {

// Longer paths fail in every file system call, so nothing longer is built.
constexpr std::size_t kMaxPathLength = PATH_MAX - 1;

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsDriveLetterPrefix(std::string_view text) {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
}

// ---------------------------------------------------------------------------
// Code pages. A Win.ini that a Windows program wrote without a byte-order
// mark holds Windows-1252 bytes, and Wine reads it so; our 8-bit code page is
// UTF-8. A name that is well-formed UTF-8 is taken as UTF-8, any other is
// read byte by byte as Windows-1252 (the whole name, as a file has one code
// page), because Linux file names under Wine are UTF-8.

// `name` itself when it is UTF-8, else its Windows-1252 reading written as
// UTF-8 into `storage`.
std::string_view AsUtf8(std::string_view name, std::string& storage) {
  if (IsWellFormedUtf8(name)) return name;
  storage.clear();
  storage.reserve(name.size() * 3);
  for (const char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    const Utf8Bytes encoded = EncodeUtf8(Windows1252CodePoint(byte));
    for (std::size_t k = 0; k < encoded.size; ++k) {
      storage.push_back(static_cast<char>(encoded.bytes.at(k)));
    }
  }
  return storage;
}

// ---------------------------------------------------------------------------
// Components.

// The components a name names below its anchor.
struct Components {
  std::vector<std::string_view> names;
  // The name ends in a separator: it denotes a directory.
  bool trailingSeparator = false;
  // The fewest names held at any moment, for telling whether ".." climbed
  // into the components that were there before.
  std::size_t lowest = 0;
};

bool IsDotName(std::string_view component) { return component == "." || component == ".."; }

// Windows refuses these in a file name, so a name holding one finds nothing
// even where Linux holds a file of that name (':' it allows, as Wine showed).
bool IsWindowsFileName(std::string_view component) {
  return std::none_of(component.begin(), component.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20U || c == '"' || c == '*' || c == '<' ||
           c == '>' || c == '?' || c == '|';
  });
}

// Appends the components of `text`, separated by '\' or '/', as Windows
// forms a full path before it looks at the disk (Wine answered so in every
// case measured): "." goes; ".." takes the previous
// component away, but none of the first `floor`; a component followed by a
// separator loses one trailing dot; the last one loses all its trailing dots
// and spaces. False when the text names nothing: a component that this
// trimming turned into "." or "..".
bool AppendNormalised(std::string_view text, std::size_t floor, Components& out) {
  out.lowest = std::min(out.lowest, out.names.size());
  std::size_t start = 0;
  out.trailingSeparator = false;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string_view component = text.substr(start, end - start);
    const bool last = end == text.size();
    start = end + 1;
    if (component.empty()) {
      out.trailingSeparator = true;
      continue;
    }
    out.trailingSeparator = false;
    if (component == ".") continue;
    if (component == "..") {
      if (out.names.size() > floor) out.names.pop_back();
      out.lowest = std::min(out.lowest, out.names.size());
      continue;
    }
    if (last) {
      while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        component.remove_suffix(1);
      }
      if (component.empty()) {
        out.trailingSeparator = true;
        continue;
      }
    } else if (component.back() == '.') {
      component.remove_suffix(1);
      if (component.empty() || IsDotName(component)) return false;
    }
    if (!IsWindowsFileName(component)) return false;
    out.names.push_back(component);
  }
  if (!text.empty() && IsSeparator(text.back())) out.trailingSeparator = true;
  return true;
}

// After "\\?\" Windows takes the name as it is: only '\' separates, and an
// empty, "." or ".." component names nothing, as Wine answers.
bool AppendVerbatim(std::string_view text, Components& out) {
  out.trailingSeparator = false;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\\', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view component = text.substr(start, end - start);
    const bool last = end == text.size();
    if (component.empty()) {
      if (!last || out.names.empty()) return false;
      out.trailingSeparator = true;
      return true;
    }
    // A '/' cannot be part of a Linux file name.
    if (IsDotName(component) || component.find('/') != std::string_view::npos ||
        !IsWindowsFileName(component)) {
      return false;
    }
    out.names.push_back(component);
    if (last) return true;
    start = end + 1;
  }
}

// The components of a Linux path.
void AppendLinuxPath(std::string_view path, std::vector<std::string_view>& names) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!component.empty() && component != ".") {
      names.push_back(component);
    }
    start = end + 1;
  }
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// ---------------------------------------------------------------------------
// The file system.

// Reading an entry name as a view, without pointer arithmetic on the
// fixed-size array the C library declares.
std::string_view EntryName(const dirent& entry) {
  const auto& name = entry.d_name;
  return {static_cast<const char*>(name)};
}

class Directory {
 public:
  explicit Directory(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~Directory() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  [[nodiscard]] bool is_open() const { return dir_ != nullptr; }
  // The next entry's name, or nothing at the end.
  std::optional<std::string_view> Next() {
    const dirent* entry = ::readdir(dir_);
    if (entry == nullptr) return std::nullopt;
    return EntryName(*entry);
  }

 private:
  DIR* dir_;
};

// The entry of `directory` (a path ending in '/') that `component` names.
std::optional<std::string> MatchComponent(const std::string& directory,
                                          std::string_view component) {
  std::string candidate = directory;
  candidate.append(component);
  struct stat info {};
  using trace::ComponentMatch;
  const auto told = [&](std::optional<std::string> entry, ComponentMatch match) {
    trace::Report([&](auto& o) {
      o.ComponentSearched(directory, component, entry.value_or(""), match);
    });
    return entry;
  };
  if (::lstat(candidate.c_str(), &info) == 0) {
    return told(std::string(component), ComponentMatch::kAsWritten);
  }
  // Only a missing entry is looked for under another case: a directory we
  // cannot search, or a file used as a directory, denotes nothing.
  if (errno != ENOENT) return told(std::nullopt, ComponentMatch::kMissing);

  Directory dir(directory);
  if (!dir.is_open()) return std::nullopt;
  std::optional<std::string> best;
  while (const auto name = dir.Next()) {
    if (*name == "." || *name == "..") continue;
    if (!EqualIgnoringAsciiCase(*name, component)) continue;
    // std::string compares bytes as unsigned values, so the order does not
    // depend on the signedness of char.
    if (!best || name->compare(*best) < 0) best = std::string(*name);
  }
  const auto match = best ? ComponentMatch::kIgnoringCase : ComponentMatch::kMissing;
  return told(std::move(best), match);
}

std::optional<std::string> DosDevices(const NameContext& context) {
  if (!context.winePrefix || context.winePrefix->empty()) return std::nullopt;
  std::string root = WithoutTrailingSlashes(*context.winePrefix);
  if (root != "/") root += '/';
  root += "dosdevices";
  return root;
}

std::optional<std::string> DriveRoot(char letter, const NameContext& context) {
  auto root = DosDevices(context);
  if (!root) return std::nullopt;
  *root += '/';
  *root += FoldAsciiCase(letter);
  *root += ':';
  return root;
}

// The current folder as Wine names it: the drive whose dosdevices entry is
// its nearest ancestor (the first letter when several are), and its
// components below that drive's root. Without such a drive (Wine names the
// folder on Z:, which is the Unix root by default) the components are those
// below the Unix root.
struct CurrentFolder {
  char drive = 0;
  std::vector<std::string_view> below;
};

std::optional<CurrentFolder> LocateCurrentFolder(const NameContext& context) {
  if (!context.currentDirectory || context.currentDirectory->empty() ||
      context.currentDirectory->front() != '/') {
    return std::nullopt;
  }
  CurrentFolder folder;
  AppendLinuxPath(*context.currentDirectory, folder.below);

  struct Drive {
    char letter;
    dev_t device;
    ino_t inode;
  };
  std::vector<Drive> drives;
  if (const auto devices = DosDevices(context)) {
    Directory dir(*devices);
    while (dir.is_open()) {
      const auto name = dir.Next();
      if (!name) break;
      if (name->size() != 2 || (*name)[1] != ':' || (*name)[0] < 'a' || (*name)[0] > 'z') {
        continue;
      }
      struct stat info {};
      const std::string path = *devices + '/' + std::string(*name);
      if (::stat(path.c_str(), &info) == 0) {
        drives.push_back({(*name)[0], info.st_dev, info.st_ino});
      }
    }
  }
  std::sort(drives.begin(), drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  if (drives.empty()) return folder;

  // Deepest ancestor first, as the nearest drive root holds the folder. The
  // ancestors are prefixes of one path, each ended by a NUL put in place.
  std::string joined;
  // ends[depth]: where the ancestor of that depth ends ("/" at depth 0).
  std::vector<std::size_t> ends;
  ends.push_back(1);
  for (const std::string_view component : folder.below) {
    joined += '/';
    joined.append(component);
    ends.push_back(joined.size());
  }
  if (joined.empty()) joined = std::string(1, '/');
  for (std::size_t depth = folder.below.size() + 1; depth-- > 0;) {
    const std::size_t end = ends[depth];
    const char saved = end < joined.size() ? joined[end] : '\0';
    if (end < joined.size()) joined[end] = '\0';
    struct stat info {};
    const bool found = ::stat(joined.c_str(), &info) == 0;
    if (end < joined.size()) joined[end] = saved;
    if (!found) continue;
    for (const Drive& drive : drives) {
      if (drive.device == info.st_dev && drive.inode == info.st_ino) {
        folder.drive = drive.letter;
        folder.below.erase(folder.below.begin(),
                           folder.below.begin() + static_cast<std::ptrdiff_t>(depth));
        return folder;
      }
    }
  }
  return folder;
}

// ---------------------------------------------------------------------------
// Names.

// A name taken apart as Windows forms a full path, before any file is
// looked at: the directory the components hang from, taken as it is, and
// the components below it.
struct SplitName {
  std::string anchor;
  Components components;
};

// What a name beginning with a single '/' is taken as: Wine first tries it
// as a Unix path, and takes it on the current drive only when the folder it
// names does not exist there.
enum class Reading { kUnix, kWindows };

// "\\?\..." and "\??\...": taken as written.
bool IsVerbatim(std::string_view name) {
  return name.starts_with(R"(\\?\)") || name.starts_with(R"(\??\)");
}

// "\\.\...", "//./...", "//?/...": the device namespace, normalised.
bool IsDevice(std::string_view name) {
  return name.size() >= 3 && IsSeparator(name[0]) && IsSeparator(name[1]) &&
         (name[2] == '.' || name[2] == '?') && (name.size() == 3 || IsSeparator(name[3]));
}

bool IsUnc(std::string_view name) {
  return name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
}

bool IsUnixRooted(std::string_view name) {
  return !name.empty() && name[0] == '/' && (name.size() == 1 || !IsSeparator(name[1]));
}

// A device or verbatim name: "X:\..." on drive X, "UNC\server\share\..." a
// share; the rest of the device namespace has no Linux counterpart.
std::optional<SplitName> SplitDeviceComponents(Components components,
                                               const NameContext& context) {
  auto& names = components.names;
  if (names.empty()) return std::nullopt;
  SplitName split;
  if (names.front().size() == 2 && IsDriveLetterPrefix(names.front())) {
    auto root = DriveRoot(names.front()[0], context);
    if (!root) return std::nullopt;
    split.anchor = std::move(*root);
    names.erase(names.begin());
  } else if (EqualIgnoringAsciiCase(names.front(), "UNC") && names.size() >= 3) {
    auto root = DosDevices(context);
    if (!root) return std::nullopt;
    split.anchor = std::move(*root) + "/unc";
    names.erase(names.begin());
  } else {
    return std::nullopt;
  }
  split.components = std::move(components);
  return split;
}

std::optional<SplitName> Split(std::string_view name, const NameContext& context,
                               Reading reading) {
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  if (IsVerbatim(name)) {
    Components components;
    if (!AppendVerbatim(name.substr(4), components)) return std::nullopt;
    return SplitDeviceComponents(std::move(components), context);
  }
  if (IsDevice(name)) {
    Components components;
    if (!AppendNormalised(name.substr(3), 0, components)) return std::nullopt;
    return SplitDeviceComponents(std::move(components), context);
  }

  SplitName split;
  Components& components = split.components;
  if (IsUnc(name)) {
    // "\\server\share": ".." stops at the share, which Wine reaches through
    // dosdevices/unc/<server>/<share>.
    auto root = DosDevices(context);
    if (!root) return std::nullopt;
    split.anchor = std::move(*root) + "/unc";
    std::string_view rest = name.substr(2);
    for (int part = 0; part < 2; ++part) {
      std::size_t end = 0;
      while (end < rest.size() && !IsSeparator(rest[end])) ++end;
      const std::string_view component = rest.substr(0, end);
      if (component.empty() || IsDotName(component) || !IsWindowsFileName(component)) {
        return std::nullopt;
      }
      components.names.push_back(component);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (!AppendNormalised(rest, 2, components)) return std::nullopt;
    return split;
  }

  if (IsDriveLetterPrefix(name) && name.size() > 2 && IsSeparator(name[2])) {
    auto root = DriveRoot(name[0], context);
    if (!root) return std::nullopt;
    split.anchor = std::move(*root);
    if (!AppendNormalised(name.substr(2), 0, components)) return std::nullopt;
    return split;
  }

  if (IsDriveLetterPrefix(name)) {
    // "X:name" is relative to drive X's current folder: the process's one
    // when it lies on X, else the root (Windows keeps the others in hidden
    // variables that a process started by a Linux host does not have).
    auto root = DriveRoot(name[0], context);
    if (!root) return std::nullopt;
    split.anchor = std::move(*root);
    const auto folder = LocateCurrentFolder(context);
    if (folder && folder->drive == FoldAsciiCase(name[0])) components.names = folder->below;
    if (!AppendNormalised(name.substr(2), 0, components)) return std::nullopt;
    return split;
  }

  if (IsSeparator(name[0])) {
    if (reading == Reading::kWindows || name[0] == '\\') {
      // The root of the current drive.
      const auto folder = LocateCurrentFolder(context);
      if (folder && folder->drive != 0) {
        auto root = DriveRoot(folder->drive, context);
        if (!root) return std::nullopt;
        split.anchor = std::move(*root);
        if (!AppendNormalised(name, 0, components)) return std::nullopt;
        return split;
      }
    }
    split.anchor.assign(1, '/');
    if (!AppendNormalised(name, 0, components)) return std::nullopt;
    return split;
  }

  // Relative to the current folder. While ".." stays inside it, the Unix
  // path of the folder is as good as its drive's and needs no search for
  // the drive; a ".." that climbs out stops at the drive's root.
  if (!context.currentDirectory || context.currentDirectory->empty() ||
      context.currentDirectory->front() != '/') {
    return std::nullopt;
  }
  split.anchor.assign(1, '/');
  AppendLinuxPath(*context.currentDirectory, components.names);
  const std::size_t depth = components.names.size();
  components.lowest = depth;
  if (!AppendNormalised(name, 0, components)) return std::nullopt;
  if (components.lowest >= depth) return split;
  const auto folder = LocateCurrentFolder(context);
  if (!folder || folder->drive == 0) return split;
  auto root = DriveRoot(folder->drive, context);
  if (!root) return std::nullopt;
  split.anchor = std::move(*root);
  components = Components{};
  components.names = folder->below;
  if (!AppendNormalised(name, 0, components)) return std::nullopt;
  return split;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path `split` names, each component matched on the disk (`search`) or
// taken as written; `count` components at most.
std::optional<std::string> Walk(const SplitName& split, bool search, std::size_t count) {
  std::string path = split.anchor;
  const auto& names = split.components.names;
  count = std::min(count, names.size());
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view component = names[k];
    if (path.back() != '/') path += '/';
    if (path.size() > kMaxPathLength ||
        component.size() > kMaxPathLength - path.size()) {
      return std::nullopt;
    }
    if (search) {
      auto entry = MatchComponent(path, component);
      if (!entry) return std::nullopt;
      path += *entry;
    } else {
      path += component;
    }
  }
  return path;
}

std::optional<std::string> ResolveSplit(const SplitName& split) {
  auto path = Walk(split, true, split.components.names.size());
  if (!path) return std::nullopt;
  if (split.components.trailingSeparator || split.components.names.empty()) {
    if (!IsDirectory(*path)) return std::nullopt;
  }
  return path;
}

bool NeedsCurrentDirectory(std::string_view name) {
  if (name.empty() || IsVerbatim(name) || IsUnc(name)) return false;
  if (IsDriveLetterPrefix(name)) return name.size() == 2 || !IsSeparator(name[2]);
  return true;
}

// ---------------------------------------------------------------------------
// Opening. Most names a query opens are a drive letter's or a Unix path
// that is well-formed UTF-8 and needs none of the rarer rules: those are
// mapped straight into a buffer on the stack, as MapWindowsName maps them,
// with no allocation and no look at the current directory. Any other name,
// or one that trips a rule on the way, goes the general way.

// A path of at most kMaxPathLength bytes, built in place and terminated.
class FixedPath {
 public:
  FixedPath() { bytes_[0] = '\0'; }

  [[nodiscard]] const char* c_str() const { return bytes_.data(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), size_}; }
  [[nodiscard]] bool EndsInSlash() const { return size_ > 0 && bytes_[size_ - 1] == '/'; }

  // False, leaving the path as it was, when the text does not fit.
  bool Append(std::string_view text) {
    if (text.size() > kMaxPathLength - size_) return false;
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += text.size();
    bytes_[size_] = '\0';
    return true;
  }
  bool Append(char c) {
    if (size_ == kMaxPathLength) return false;
    bytes_[size_++] = c;
    bytes_[size_] = '\0';
    return true;
  }
  // The room after the path, for a writer that then keeps `count` bytes of
  // it with Grow.
  [[nodiscard]] std::span<char> Spare() {
    return std::span(bytes_).subspan(size_, kMaxPathLength - size_);
  }
  void Grow(std::size_t count) {
    size_ += std::min(count, kMaxPathLength - size_);
    bytes_[size_] = '\0';
  }
  void Truncate(std::size_t size) {
    size_ = std::min(size, size_);
    bytes_[size_] = '\0';
  }

 private:
  // Not zeroed, as only the bytes up to the terminator are ever read.
  std::array<char, kMaxPathLength + 1> bytes_;
  std::size_t size_ = 0;
};

// What a byte of a name is to the common mapping, as bits: IsSeparator,
// IsWindowsFileName's refusals and the bytes past ASCII, in one table so
// that a name is classified in one pass.
constexpr std::uint8_t kSeparatorByte = 1;
constexpr std::uint8_t kRefusedByte = 2;
constexpr std::uint8_t kHighByte = 4;
constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    const auto byte = static_cast<char>(c);
    if (c < 0x20U || byte == '"' || byte == '*' || byte == '<' || byte == '>' ||
        byte == '?' || byte == '|') {
      kinds.at(c) = kRefusedByte;
    } else if (IsSeparator(byte)) {
      kinds.at(c) = kSeparatorByte;
    } else if (c >= 0x80U) {
      kinds.at(c) = kHighByte;
    }
  }
  return kinds;
}();

// The components of `text` below the anchor that `path` holds, as
// AppendNormalised forms them and Walk and MapWindowsName join them, in one
// pass that writes each component as it reads it; `high` is set when a byte
// past ASCII was seen. False when the general way must decide: a component
// it would refuse or trim in the middle of a name, or a text too long to be
// sure of its length before ".." shortens it.
bool AppendCommonComponents(std::string_view text, FixedPath& path, bool& high) {
  // A byte written stands for a byte of the text; a '/' before the first
  // component and one for a directory may come besides.
  const std::span<char> spare = path.Spare();
  if (text.size() + 2 > spare.size()) return false;
  const bool anchorSlash = path.EndsInSlash();
  std::size_t used = 0;
  const auto endsInSlash = [&] { return used == 0 ? anchorSlash : spare[used - 1] == '/'; };
  bool trailingSeparator = false;
  std::uint8_t seen = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if ((kByteKinds.at(static_cast<std::uint8_t>(text[at])) & kSeparatorByte) != 0) {
      trailingSeparator = true;
      ++at;
      continue;
    }
    trailingSeparator = false;
    const std::size_t before = used;
    if (!endsInSlash()) spare[used++] = '/';
    const std::size_t begin = used;
    std::uint8_t kinds = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      const std::uint8_t kind = kByteKinds.at(static_cast<std::uint8_t>(c));
      if ((kind & kSeparatorByte) != 0) break;
      kinds |= kind;
      spare[used++] = c;
    }
    seen |= kinds;
    const std::size_t length = used - begin;
    if (spare[begin] == '.' && length <= 2 && (length == 1 || spare[begin + 1] == '.')) {
      used = before;
      if (length == 2) {
        // Back to where the last component began, never into the anchor.
        while (used > 0 && spare[used - 1] != '/') --used;
        if (used > 0) --used;
      }
      continue;
    }
    if (at == text.size()) {
      while (used > begin && (spare[used - 1] == '.' || spare[used - 1] == ' ')) --used;
      if (used == begin) {
        used = before;
        trailingSeparator = true;
        continue;
      }
    } else if (spare[used - 1] == '.') {
      return false;
    }
    if ((kinds & kRefusedByte) != 0) return false;
  }
  high = high || (seen & kHighByte) != 0;
  if (!text.empty() && IsSeparator(text.back())) trailingSeparator = true;
  // A name that ends in a separator denotes a directory, and so does its path.
  if (trailingSeparator && !endsInSlash()) spare[used++] = '/';
  path.Grow(used);
  return true;
}

// "X:\..." under the Wine prefix, or "/..." taken as a Unix path, in UTF-8;
// false for any other name.
bool MapCommonName(std::string_view name, FixedPath& path) {
  bool high = false;
  if (IsUnixRooted(name)) {
    if (!path.Append('/') || !AppendCommonComponents(name, path, high)) return false;
    return !high || IsWellFormedUtf8(name);
  }
  if (!IsDriveLetterPrefix(name) || name.size() < 3 || !IsSeparator(name[2])) return false;
  // The anchor as DriveRoot builds it: the prefix without trailing slashes
  // (but "/" itself), then "dosdevices/x:".
  const auto prefix = FindWinePrefix();
  if (!prefix) return false;
  std::string_view directory = prefix->directory;
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  if (!path.Append(directory) || !path.Append(prefix->below)) return false;
  std::string_view joined = path.view();
  while (joined.size() > 1 && joined.back() == '/') joined.remove_suffix(1);
  path.Truncate(joined.size());
  if (joined != "/" && !path.Append('/')) return false;
  if (!path.Append("dosdevices/") || !path.Append(FoldAsciiCase(name[0])) ||
      !path.Append(':') || !AppendCommonComponents(name.substr(2), path, high)) {
    return false;
  }
  return !high || IsWellFormedUtf8(name);
}

// The context a name needs when it is not mapped the common way.
NameContext ContextFor(std::string_view name) {
  NameContext context;
  if (const auto prefix = FindWinePrefix()) {
    context.winePrefix = WithoutTrailingSlashes(std::string(prefix->directory));
    context.winePrefix->append(prefix->below);
  }
  if (NeedsCurrentDirectory(name)) {
    std::array<char, PATH_MAX> cwd{};
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) {
      context.currentDirectory = std::string(cwd.data());
    }
  }
  return context;
}

// `name` mapped for its first open: the common way, else as MapWindowsName
// maps it in `context`, which is then filled for the search to use.
bool MapForOpening(std::string_view name, FixedPath& path, std::optional<NameContext>& context) {
  if (MapCommonName(name, path)) return true;
  path.Truncate(0);
  context = ContextFor(name);
  const auto mapped = MapWindowsName(name, *context);
  return mapped && path.Append(*mapped);
}

}  // namespace

NameContext ProcessNameContext() {
  NameContext context;
  if (const auto prefix = FindWinePrefix()) {
    context.winePrefix = WithoutTrailingSlashes(std::string(prefix->directory));
    context.winePrefix->append(prefix->below);
  }
  std::array<char, PATH_MAX> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) {
    context.currentDirectory = std::string(cwd.data());
  }
  return context;
}

std::optional<std::string> ResolveWindowsName(std::string_view name,
                                              const NameContext& context) {
  std::string storage;
  name = AsUtf8(name, storage);
  if (!IsUnixRooted(name)) {
    const auto split = Split(name, context, Reading::kWindows);
    if (!split) return std::nullopt;
    return ResolveSplit(*split);
  }
  const auto unix = Split(name, context, Reading::kUnix);
  if (!unix) return std::nullopt;
  if (auto path = ResolveSplit(*unix)) return path;
  // Wine keeps to the Unix reading when the folder holding the last
  // component exists.
  const std::size_t count = unix->components.names.size();
  if (count > 0) {
    if (const auto folder = Walk(*unix, true, count - 1); folder && IsDirectory(*folder)) {
      return std::nullopt;
    }
  }
  const auto windows = Split(name, context, Reading::kWindows);
  if (!windows || windows->anchor == unix->anchor) return std::nullopt;
  return ResolveSplit(*windows);
}

std::optional<std::string> MapWindowsName(std::string_view name,
                                          const NameContext& context) {
  std::string storage;
  name = AsUtf8(name, storage);
  const auto split = Split(name, context, Reading::kUnix);
  if (!split) return std::nullopt;
  auto path = Walk(*split, false, split->components.names.size());
  // A name that ends in a separator denotes a directory, and so does its
  // path: open(2) then fails on a file.
  if (path && split->components.trailingSeparator && path->back() != '/') {
    if (path->size() >= kMaxPathLength) return std::nullopt;
    *path += '/';
  }
  return path;
}

int OpenWindowsName(std::string_view name, int flags) {
  // The path as written is the common case and costs one open; the search
  // without regard to case runs only when an entry on the way is missing.
  FixedPath exact;
  std::optional<NameContext> context;
  if (!MapForOpening(name, exact, context)) {
    trace::Report([&](auto& o) { o.NameMapped(name, "", ENOENT); });
    errno = ENOENT;
    return -1;
  }
  const int fd = gpvi::OpenFile(exact.c_str(), flags);
  const int openError = fd >= 0 ? 0 : errno;
  trace::Report([&](auto& o) { o.NameMapped(name, exact.view(), openError); });
  if (fd >= 0) return fd;
  if (openError != ENOENT && openError != ENOTDIR) {
    errno = openError;
    return -1;
  }
  if (!context) context = ContextFor(name);
  const auto found = ResolveWindowsName(name, *context);
  trace::Report([&](auto& o) { o.NameSearched(found.value_or("")); });
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  return gpvi::OpenFile(found->c_str(), flags);
}

std::optional<std::string> ResolveWindowsName(std::string_view name) {
  return ResolveWindowsName(name, ProcessNameContext());
}

}  // namespace gpvi::module
