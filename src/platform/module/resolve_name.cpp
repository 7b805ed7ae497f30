// SPDX-License-Identifier: MIT
// One mapping for every form of name, in two steps. Map classifies the name,
// writes the Linux directory its components hang from (the anchor) into a
// fixed buffer, and appends the components after it with the Windows rules
// for ".", "..", trailing dots and spaces and refused bytes, never below the
// point ".." may not cross. Search then walks that same buffer from the
// anchor, one component at a time, and reads a directory only for an entry
// that is missing as written, writing the entry found over the component.
// Opening tries the mapped path first and searches only when it is missing,
// so a name written as it is on the disk costs one open and no allocation.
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
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "platform/regular_file.h"
#include "platform/text/ansi_code_page.h"
#include "platform/text/ascii_case.h"
#include "platform/text/unicode_case.h"
#include "platform/text/utf8_encoding.h"
#include "platform/trace.h"
#include "platform/wine_prefix.h"

namespace gpvi::module {
namespace {

// Longer paths fail in every file system call, so nothing longer is built.
constexpr std::size_t kMaxPathLength = PATH_MAX - 1;

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr bool IsDriveLetterPrefix(std::string_view text) {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
}

constexpr bool IsDotName(std::string_view component) {
  return component == "." || component == "..";
}

// What a byte is to the component rules, as bits, so that one pass over a
// component finds its end, a refused byte and a byte past ASCII. Windows
// refuses the control characters and "*<>?| in a file name, so a name
// holding one finds nothing even where Linux holds a file of that name (':'
// it allows, as Wine showed).
constexpr std::uint8_t kSeparatorByte = 1;
constexpr std::uint8_t kRefusedByte = 2;
constexpr std::uint8_t kHighByte = 4;
constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    const auto byte = static_cast<char>(c);
    if (c < 0x20U || std::string_view(R"("*<>?|)").find(byte) != std::string_view::npos) {
      kinds.at(c) = kRefusedByte;
    } else if (IsSeparator(byte)) {
      kinds.at(c) = kSeparatorByte;
    } else if (c >= 0x80U) {
      kinds.at(c) = kHighByte;
    }
  }
  return kinds;
}();

// The component of a name from `start` to the next separator, and the
// kinds of its bytes.
struct Component {
  std::string_view text;
  std::uint8_t kinds = 0;
};

Component ComponentAt(std::string_view text, std::size_t start) {
  std::uint8_t kinds = 0;
  std::size_t end = start;
  for (; end < text.size(); ++end) {
    // Most bytes are of no kind: one test for them.
    const std::uint8_t kind = kByteKinds[static_cast<std::uint8_t>(text[end])];
    if (kind == 0) continue;
    if ((kind & kSeparatorByte) != 0) break;
    kinds |= kind;
  }
  return {text.substr(start, end - start), kinds};
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// A path of at most kMaxPathLength bytes, built in place and terminated.
// Appending what does not fit fails and leaves the path as it was.
class FixedPath {
 public:
  FixedPath() { bytes_[0] = '\0'; }
  FixedPath(const FixedPath&) = delete;
  FixedPath& operator=(const FixedPath&) = delete;

  [[nodiscard]] const char* c_str() const { return bytes_.data(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), size_}; }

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
  // "/" and `component`, or nothing when they do not fit.
  bool AppendComponent(std::string_view component) {
    if (component.size() >= kMaxPathLength - size_) return false;
    bytes_[size_] = '/';
    std::copy(component.begin(), component.end(),
              bytes_.begin() + static_cast<std::ptrdiff_t>(size_ + 1));
    size_ += component.size() + 1;
    bytes_[size_] = '\0';
    return true;
  }
  void Truncate(std::size_t size) {
    size_ = std::min(size, size_);
    bytes_[size_] = '\0';
  }
  // The room after the path, where a component may be written after the
  // '/' that KeepComponent then puts before it. Until then the path is
  // unchanged and still terminated.
  [[nodiscard]] std::span<char> Spare() {
    return std::span(bytes_).subspan(size_, kMaxPathLength - size_);
  }
  void KeepComponent(std::size_t length) {
    if (length >= kMaxPathLength - size_) return;
    bytes_[size_] = '/';
    size_ += length + 1;
    bytes_[size_] = '\0';
  }
  // `text` in place of the `count` bytes from `at`, what follows them moved
  // along; false, the path as it was, when it would not fit.
  bool Replace(std::size_t at, std::size_t count, std::string_view text) {
    if (text.size() > count && text.size() - count > kMaxPathLength - size_) return false;
    const auto begin = bytes_.begin();
    const auto tail = begin + static_cast<std::ptrdiff_t>(at + count);
    const auto end = begin + static_cast<std::ptrdiff_t>(size_ + 1);  // with the terminator
    const auto moved = begin + static_cast<std::ptrdiff_t>(at + text.size());
    if (text.size() > count) {
      std::copy_backward(tail, end, end + static_cast<std::ptrdiff_t>(text.size() - count));
    } else {
      std::copy(tail, end, moved);
    }
    std::copy(text.begin(), text.end(), begin + static_cast<std::ptrdiff_t>(at));
    size_ = size_ - count + text.size();
    return true;
  }
  // The bytes from `from` to the end go to the front, in place of the first
  // `drop` bytes (which `from` must not be below); the rest follows them.
  void MoveToFront(std::size_t from, std::size_t drop) {
    const auto begin = bytes_.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(size_);
    std::rotate(begin, begin + static_cast<std::ptrdiff_t>(from), end);
    const auto moved = begin + static_cast<std::ptrdiff_t>(size_ - from);
    std::copy(moved + static_cast<std::ptrdiff_t>(drop), end, moved);
    size_ -= drop;
    bytes_[size_] = '\0';
  }
  // The process's current directory in place of the path, "" for the root;
  // false when it is longer than a path here or has no Linux name.
  bool ReadCurrentDirectory() {
    size_ = 0;
    bytes_[0] = '\0';
    if (::getcwd(bytes_.data(), bytes_.size()) == nullptr || bytes_[0] != '/') {
      bytes_[0] = '\0';
      return false;
    }
    size_ = std::string_view(bytes_.data()).size();
    if (size_ == 1) Truncate(0);
    return true;
  }
  // Ends the C string at `at` for a system call; Restore puts the byte back.
  char Terminate(std::size_t at) { return std::exchange(bytes_[at], '\0'); }
  void Restore(std::size_t at, char c) { bytes_[at] = c; }

 private:
  // Not zeroed, as only the bytes up to the terminator are ever read.
  std::array<char, kMaxPathLength + 1> bytes_;
  std::size_t size_ = 0;
};

// ---------------------------------------------------------------------------
// Components. A name that is well-formed UTF-8 is taken as UTF-8 (our 8-bit
// code page), as Linux file names under Wine are; any other is in the user's
// ANSI code page, the one a Windows program wrote it in (a Win.ini without a
// byte-order mark holds it), and is decoded whole before it is split at
// separators: a double-byte character whose trail byte is 0x5C separates
// nothing. Only bytes past ASCII tell the two apart, so a name is mapped as
// it stands, and mapped again decoded when a component held such a byte and
// the name turned out to be no UTF-8 (Map): most names have none.

// The component from `start`, copied into `room` after the place of a '/'
// as it is scanned, when the room can hold both (`copied`).
struct Scanned {
  Component component;
  bool copied = false;
};

Scanned ScanComponent(std::string_view text, std::size_t start, std::span<char> room) {
  if (text.size() - start >= room.size()) {
    // It may not fit: scanned first.
    const Component component = ComponentAt(text, start);
    if (component.text.size() >= room.size()) return {component, false};
    std::copy(component.text.begin(), component.text.end(), room.begin() + 1);
    return {component, true};
  }
  const std::string_view rest(text.data() + start, text.size() - start);
  const std::span<char> copy = room.subspan(1);
  std::uint8_t kinds = 0;
  std::size_t length = 0;
  for (; length < rest.size(); ++length) {
    const char c = rest[length];
    const std::uint8_t kind = kByteKinds[static_cast<std::uint8_t>(c)];
    if (kind != 0) {
      if ((kind & kSeparatorByte) != 0) break;
      kinds |= kind;
    }
    copy[length] = c;
  }
  return {{std::string_view(rest.data(), length), kinds}, true};
}

class Name {
 public:
  explicit Name(std::string_view text) : text_(text) {}
  Name(const Name&) = delete;
  Name& operator=(const Name&) = delete;

  [[nodiscard]] std::string_view text() const { return text_; }

  // Told of each component that holds a byte past ASCII; the first decides
  // whether the name is UTF-8.
  void SawByteBeyondAscii() const {
    if (!decided_) {
      decided_ = true;
      inCodePage_ = !IsWellFormedUtf8(text_);
    }
  }
  // The mapping read bytes of the user's code page as UTF-8: it must be
  // done again, after Decode.
  [[nodiscard]] bool MappedUndecoded() const { return inCodePage_; }

  // From here on the name is its UTF-8 form.
  void Decode() const {
    decoded_.resize(ansi::kMaxUtf8PerAnsiByte * text_.size());
    const auto decoded = ansi::DecodeToUtf8(ansi::AnsiCodePage(), text_, decoded_);
    decoded_.resize(decoded.written);
    text_ = decoded_;
    inCodePage_ = false;
  }

 private:
  mutable std::string_view text_;
  mutable std::string decoded_;
  mutable bool decided_ = false;
  mutable bool inCodePage_ = false;
};

// Tells the name of a component that holds a byte past ASCII.
void Note(const Component& component, const Name& name) {
  if ((component.kinds & kHighByte) != 0) name.SawByteBeyondAscii();
}

// The last component goes, unless it lies below `floor`.
void RemoveLastComponent(FixedPath& path, std::size_t floor) {
  if (path.size() <= floor) return;
  path.Truncate(std::max(path.view().rfind('/'), floor));
}

// What the components of a name left besides the path.
struct Appended {
  // The name ends in a separator: it denotes a directory.
  bool directory = false;
  // The shortest the path was, for telling whether ".." climbed into what
  // was there before.
  std::size_t lowest = 0;
  // The path would exceed kMaxPathLength.
  bool tooLong = false;
};

// Appends the components of `text`, separated by '\' or '/', as Windows
// forms a full path before it looks at the disk (Wine answered so in every
// case measured): "." goes; ".." takes the previous component away, but not
// below `floor`; a component followed by a separator loses one trailing dot;
// the last one loses all its trailing dots and spaces. False when the text
// names nothing: a refused byte, or a component that this trimming turned
// into "." or "..". A component that does not fit is counted instead of
// written, so that a ".." after it still takes it away.
bool AppendNormalised(std::string_view text, FixedPath& path, std::size_t floor, const Name& name,
                      Appended& out) {
  bool directory = false;
  std::size_t lowest = path.size();
  std::size_t unwritten = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // An empty component: a separator here, or one more of a run.
    if (IsSeparator(text[start])) {
      directory = true;
      ++start;
      continue;
    }
    auto [component, copied] = ScanComponent(text, start, path.Spare());
    Note(component, name);
    std::string_view& written = component.text;
    const std::size_t end = start + written.size();
    const bool last = end == text.size();
    start = end + 1;
    directory = false;
    if (written == ".") continue;
    if (written == "..") {
      if (unwritten > 0) {
        --unwritten;
      } else {
        RemoveLastComponent(path, floor);
        lowest = std::min(lowest, path.size());
      }
      continue;
    }
    if (last) {
      while (!written.empty() && (written.back() == '.' || written.back() == ' ')) {
        written.remove_suffix(1);
      }
      if (written.empty()) {
        directory = true;
        continue;
      }
    } else if (written.back() == '.') {
      written.remove_suffix(1);
      if (written.empty() || IsDotName(written)) return false;
    }
    // The trimming took only dots and spaces, none of them refused.
    if ((component.kinds & kRefusedByte) != 0) return false;
    // Kept as copied; counted when it does not fit.
    bool kept = false;
    if (unwritten == 0 && copied) {
      path.KeepComponent(written.size());
      kept = true;
    }
    if (!kept) ++unwritten;
  }
  if (!text.empty() && IsSeparator(text.back())) directory = true;
  out = Appended{.directory = directory, .lowest = lowest, .tooLong = unwritten > 0};
  return true;
}

// After "\\?\" Windows takes the name as it is: only '\' separates, and an
// empty, "." or ".." component names nothing, as Wine answers.
bool AppendVerbatim(std::string_view text, FixedPath& path, const Name& name, Appended& out) {
  const std::size_t begin = path.size();
  std::size_t start = 0;
  while (true) {
    const Component component = ComponentAt(text, start);
    Note(component, name);
    const std::size_t end = start + component.text.size();
    if (component.text.empty()) {
      out.directory = true;
      return end == text.size() && path.size() > begin;
    }
    // A '/' cannot be part of a Linux file name.
    if (IsDotName(component.text) || (end < text.size() && text[end] == '/') ||
        (component.kinds & kRefusedByte) != 0 || !path.AppendComponent(component.text)) {
      return false;
    }
    if (end == text.size()) return true;
    start = end + 1;
  }
}

// The components of a Linux path, as the kernel reads them.
bool AppendLinuxPath(std::string_view text, FixedPath& path) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t found = text.find('/', start);
    const std::size_t end = found == std::string_view::npos ? text.size() : found;
    const std::string_view component = text.substr(start, end - start);
    start = end + 1;
    if (component == "..") {
      RemoveLastComponent(path, 0);
    } else if (!component.empty() && component != "." &&
               !(path.Append('/') && path.Append(component))) {
      return false;
    }
  }
  return true;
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
  explicit Directory(const char* path) : dir_(::opendir(path)) {}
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

// Every open of a mapped path.
int OpenMapped(const char* path, int flags) { return gpvi::OpenFile(path, flags); }

// The path, "/" when it is empty (the Unix root as an anchor).
const char* PathOrRoot(const FixedPath& path) { return path.size() == 0 ? "/" : path.c_str(); }

bool IsDirectory(const FixedPath& path) {
  struct stat info {};
  return ::stat(PathOrRoot(path), &info) == 0 && S_ISDIR(info.st_mode);
}

// The current folder: its components as a Linux path ("" for the root), and
// the drive whose dosdevices entry is its nearest ancestor (the first letter
// when several are), with where that ancestor ends. Without such a drive
// (Wine names the folder on Z:, the Unix root by default) `drive` is 0.
// Only names that hang from the current folder need it, and a query's stack
// is the host's, so it lives on the heap, with the room in which the search
// for the drive writes the paths of the dosdevices entries.
struct CurrentFolder {
  FixedPath path;
  char drive = 0;
  std::size_t driveRootEnd = 0;
  FixedPath driveEntry;
  [[nodiscard]] std::string_view BelowDrive() const { return path.view().substr(driveRootEnd); }
};

// The Wine prefix and the current folder, from a NameContext or from this
// process. The process's current directory is read only when a name needs
// it, and the current drive only looked for then.
class Surroundings {
 public:
  explicit Surroundings(const NameContext& context) : context_(&context), prefixRead_(true) {
    if (context.winePrefix && !context.winePrefix->empty()) {
      prefix_ = WinePrefix{*context.winePrefix, ""};
    }
  }
  Surroundings() = default;
  Surroundings(const Surroundings&) = delete;
  Surroundings& operator=(const Surroundings&) = delete;

  // <prefix>/dosdevices, appended to `path`.
  [[nodiscard]] bool WriteDosDevices(FixedPath& path) {
    if (!prefixRead_) {
      prefixRead_ = true;
      prefix_ = FindWinePrefix();
    }
    const std::size_t start = path.size();
    if (!prefix_ || !path.Append(WithoutTrailingSlashes(prefix_->directory)) ||
        !path.Append(prefix_->below)) {
      return false;
    }
    const std::string_view joined = WithoutTrailingSlashes(path.view().substr(start));
    path.Truncate(start + joined.size());
    return path.Append(joined == "/" ? "dosdevices" : "/dosdevices");
  }

  [[nodiscard]] bool WriteDriveRoot(char letter, FixedPath& path) {
    return WriteDosDevices(path) && path.Append('/') && path.Append(FoldAsciiCase(letter)) &&
           path.Append(':');
  }

  // Null when there is no current directory (or none Linux can name), or
  // no memory for it.
  const CurrentFolder* Folder() {
    if (!folderRead_) {
      folderRead_ = true;
      folder_.reset(new (std::nothrow) CurrentFolder);
      if (folder_ && !ReadFolder(folder_->path)) folder_.reset();
    }
    return folder_.get();
  }

  // The current folder with its drive found.
  const CurrentFolder* FolderOnDrive() {
    if (Folder() == nullptr) return nullptr;
    if (!driveSought_) {
      driveSought_ = true;
      FindDrive(*folder_);
    }
    return folder_.get();
  }

 private:
  bool ReadFolder(FixedPath& path) const {
    if (context_ == nullptr) return path.ReadCurrentDirectory();
    const std::string_view directory =
        context_->currentDirectory ? std::string_view(*context_->currentDirectory) : "";
    return directory.starts_with('/') && AppendLinuxPath(directory, path);
  }
  void FindDrive(CurrentFolder& folder);

  const NameContext* context_ = nullptr;
  bool prefixRead_ = false;
  std::optional<WinePrefix> prefix_;
  bool folderRead_ = false;
  bool driveSought_ = false;
  std::unique_ptr<CurrentFolder> folder_;
};

void Surroundings::FindDrive(CurrentFolder& folder) {
  struct DriveRoot {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::array<DriveRoot, 26> drives{};
  bool anyDrive = false;
  FixedPath& entry = folder.driveEntry;
  if (!WriteDosDevices(entry)) return;
  const std::size_t base = entry.size();
  {
    Directory dir(entry.c_str());
    while (dir.is_open()) {
      const auto name = dir.Next();
      if (!name) break;
      if (name->size() != 2 || (*name)[1] != ':' || (*name)[0] < 'a' || (*name)[0] > 'z') continue;
      entry.Truncate(base);
      struct stat info {};
      if (entry.Append('/') && entry.Append(*name) && ::stat(entry.c_str(), &info) == 0) {
        drives.at(static_cast<std::size_t>((*name)[0] - 'a')) = {true, info.st_dev, info.st_ino};
        anyDrive = true;
      }
    }
  }
  if (!anyDrive) return;
  // Deepest ancestor first, as the nearest drive root holds the folder.
  FixedPath& path = folder.path;
  std::size_t end = path.size();
  while (true) {
    const char saved = path.Terminate(end);
    struct stat info {};
    const bool found = ::stat(end == 0 ? "/" : path.c_str(), &info) == 0;
    path.Restore(end, saved);
    for (std::size_t letter = 0; found && letter < drives.size(); ++letter) {
      const DriveRoot& drive = drives.at(letter);
      if (drive.present && drive.device == info.st_dev && drive.inode == info.st_ino) {
        folder.drive = static_cast<char>('a' + letter);
        folder.driveRootEnd = end;
        return;
      }
    }
    if (end == 0) return;
    end = path.view().rfind('/', end - 1);
  }
}

// ---------------------------------------------------------------------------
// Mapping.

// What a name beginning with a single '/' is taken as: Wine first tries it
// as a Unix path, and takes it on the current drive only when the folder it
// names does not exist there.
enum class Reading { kUnix, kWindows };

// A name mapped into a path: the search begins after `anchorEnd`.
struct Mapped {
  std::size_t anchorEnd = 0;
  bool directory = false;
};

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

// A device or verbatim name whose components `path` holds so far:
// "X:\..." on drive X, "UNC\server\share\..." a share; the rest of the
// device namespace has no Linux counterpart. The Linux directory they hang
// from is written after them and then put before them, in place of the
// first one ("X:" or "UNC"), so that one buffer serves.
std::optional<Mapped> AnchorDeviceName(bool directory, Surroundings& where, FixedPath& path) {
  const std::size_t namesEnd = path.size();
  const std::string_view names = path.view();
  const std::string_view first = names.substr(1, names.find('/', 1) - 1);
  std::size_t replaced = 0;
  if (first.size() == 2 && IsDriveLetterPrefix(first)) {
    if (!where.WriteDriveRoot(first[0], path)) return std::nullopt;
    replaced = 3;
  } else if (EqualIgnoringAsciiCase(first, "UNC") &&
             std::count(names.begin(), names.end(), '/') >= 3) {
    if (!where.WriteDosDevices(path) || !path.Append("/unc")) return std::nullopt;
    replaced = 4;
  } else {
    return std::nullopt;
  }
  const std::size_t anchorLength = path.size() - namesEnd;
  path.MoveToFront(namesEnd, replaced);
  return Mapped{anchorLength, directory};
}

// `name` mapped into the empty `path`, every component as written, its
// bytes as they stand.
std::optional<Mapped> MapBytes(const Name& name, Surroundings& where, Reading reading,
                               FixedPath& path) {
  const std::string_view text = name.text();
  // A NUL byte fails with the other control characters, as a refused byte.
  if (text.empty()) return std::nullopt;
  Appended appended;
  const auto finished = [&](std::size_t anchorEnd) -> std::optional<Mapped> {
    if (appended.tooLong) return std::nullopt;
    return Mapped{anchorEnd, appended.directory};
  };

  if (IsDriveLetterPrefix(text)) {
    if (!where.WriteDriveRoot(text[0], path)) return std::nullopt;
    const std::size_t anchorEnd = path.size();
    if (text.size() == 2 || !IsSeparator(text[2])) {
      // "X:name" is relative to drive X's current folder: the process's one
      // when it lies on X, else the root (Windows keeps the others in hidden
      // variables that a process started by a Linux host does not have).
      const CurrentFolder* folder = where.FolderOnDrive();
      if (folder != nullptr && folder->drive == FoldAsciiCase(text[0]) &&
          !path.Append(folder->BelowDrive())) {
        return std::nullopt;
      }
    }
    if (!AppendNormalised(text.substr(2), path, anchorEnd, name, appended)) return std::nullopt;
    return finished(anchorEnd);
  }

  if (IsSeparator(text[0]) && !IsUnc(text) && !IsVerbatim(text)) {
    if (reading == Reading::kWindows || text[0] == '\\') {
      // The root of the current drive.
      const CurrentFolder* folder = where.FolderOnDrive();
      if (folder != nullptr && folder->drive != 0) {
        if (!where.WriteDriveRoot(folder->drive, path)) return std::nullopt;
        const std::size_t anchorEnd = path.size();
        if (!AppendNormalised(text, path, anchorEnd, name, appended)) return std::nullopt;
        return finished(anchorEnd);
      }
    }
    if (!AppendNormalised(text, path, 0, name, appended)) return std::nullopt;
    return finished(0);
  }

  if (IsVerbatim(text) || IsDevice(text)) {
    const bool named = IsVerbatim(text) ? AppendVerbatim(text.substr(4), path, name, appended)
                                        : AppendNormalised(text.substr(3), path, 0, name, appended);
    if (!named || appended.tooLong || path.size() == 0) return std::nullopt;
    return AnchorDeviceName(appended.directory, where, path);
  }

  if (IsUnc(text)) {
    // "\\server\share", which Wine reaches through dosdevices/unc/<server>/
    // <share>, taken as written; ".." stops at the share.
    if (!where.WriteDosDevices(path) || !path.Append("/unc")) return std::nullopt;
    const std::size_t anchorEnd = path.size();
    std::string_view rest = text.substr(2);
    for (int part = 0; part < 2; ++part) {
      const Component component = ComponentAt(rest, 0);
      Note(component, name);
      if (component.text.empty() || IsDotName(component.text) ||
          (component.kinds & kRefusedByte) != 0 || !path.AppendComponent(component.text)) {
        return std::nullopt;
      }
      rest.remove_prefix(std::min(component.text.size() + 1, rest.size()));
    }
    if (!AppendNormalised(rest, path, path.size(), name, appended)) return std::nullopt;
    return finished(anchorEnd);
  }

  // Relative to the current folder. While ".." stays inside it, the Unix
  // path of the folder is as good as its drive's and needs no search for
  // the drive; a ".." that climbs out stops at the drive's root.
  const CurrentFolder* folder = where.Folder();
  if (folder == nullptr || !path.Append(folder->path.view())) return std::nullopt;
  const std::size_t folderEnd = path.size();
  if (!AppendNormalised(text, path, 0, name, appended)) return std::nullopt;
  if (appended.lowest >= folderEnd) return finished(0);
  folder = where.FolderOnDrive();
  if (folder == nullptr || folder->drive == 0) return finished(0);
  path.Truncate(0);
  if (!where.WriteDriveRoot(folder->drive, path)) return std::nullopt;
  const std::size_t anchorEnd = path.size();
  if (!path.Append(folder->BelowDrive()) ||
      !AppendNormalised(text, path, anchorEnd, name, appended)) {
    return std::nullopt;
  }
  return finished(anchorEnd);
}

// `name` mapped into the empty `path`, every component as written: mapped
// again in its UTF-8 form when it turned out to be in the user's code page.
std::optional<Mapped> Map(const Name& name, Surroundings& where, Reading reading,
                          FixedPath& path) {
  const auto mapped = MapBytes(name, where, reading, path);
  if (!name.MappedUndecoded()) return mapped;
  name.Decode();
  path.Truncate(0);
  return MapBytes(name, where, reading, path);
}

// The path as open(2) takes it: "/" for the Unix root, and ending in '/'
// when the name denotes a directory, so that a file fails to open.
bool AsOpenablePath(FixedPath& path, bool directory) {
  if (path.size() == 0) return path.Append('/');
  return !directory || path.Append('/');
}

// ---------------------------------------------------------------------------
// Searching.

// The entry of the directory `path` holds before `start` that the
// component from `start` to `end` names, written in its place, `end` moved
// to its end: the component itself when it exists, else the entry equal to
// it without regard to letter case as Windows ignores it (unicode_case.h),
// the first in byte order when there are several. (Wine takes the first its
// directory listing gives, an order each file system has its own of.)
bool SearchComponent(FixedPath& path, std::size_t start, std::size_t& end) {
  using trace::ComponentMatch;
  const std::string_view directory = path.view().substr(0, start);
  const std::string_view written = path.view().substr(start, end - start);
  const auto told = [&](std::string_view component, std::string_view entry,
                        ComponentMatch match) {
    trace::Report([&](auto& o) { o.ComponentSearched(directory, component, entry, match); });
    return match != ComponentMatch::kMissing;
  };
  const char after = path.Terminate(end);
  struct stat info {};
  const int status = ::lstat(path.c_str(), &info);
  path.Restore(end, after);
  if (status == 0) return told(written, written, ComponentMatch::kAsWritten);
  // Only a missing entry is looked for under another case: a directory we
  // cannot search, or a file used as a directory, denotes nothing. No entry
  // is longer than NAME_MAX.
  if (errno != ENOENT || written.size() > NAME_MAX) {
    return told(written, "", ComponentMatch::kMissing);
  }
  std::array<char, NAME_MAX> copy{};
  std::copy(written.begin(), written.end(), copy.begin());
  const std::string_view component(copy.data(), written.size());

  const char first = path.Terminate(start);
  Directory dir(path.c_str());
  path.Restore(start, first);
  if (!dir.is_open()) return false;
  // An ASCII component, as most are, can only equal an ASCII entry of its
  // length: no other character has an ASCII letter for its upper case.
  const bool ascii = IsAscii(component);
  bool found = false;
  while (const auto name = dir.Next()) {
    if (*name == "." || *name == "..") continue;
    if (ascii ? !EqualIgnoringAsciiCase(*name, component)
              : !EqualIgnoringCaseInNames(*name, component)) {
      continue;
    }
    // string_view compares bytes as unsigned values, so the order does not
    // depend on the signedness of char. An entry that makes the path too
    // long for Linux names nothing.
    if ((!found || *name < path.view().substr(start, end - start)) &&
        path.Replace(start, end - start, *name)) {
      end = start + name->size();
      found = true;
    }
  }
  if (!found) return told(component, "", ComponentMatch::kMissing);
  return told(component, path.view().substr(start, end - start), ComponentMatch::kIgnoringCase);
}

// Each component of `path` after `from`, searched in turn.
bool SearchComponents(FixedPath& path, std::size_t from) {
  trace::Report([](auto& o) { o.SearchBegun(); });
  for (std::size_t at = from; at < path.size();) {
    const std::size_t next = path.view().find('/', at + 1);
    std::size_t end = next == std::string_view::npos ? path.size() : next;
    if (!SearchComponent(path, at + 1, end)) return false;
    at = end;
  }
  return true;
}

// The search of a mapped name, and the check that a name that ends in a
// separator, or has no component of its own, names a directory.
bool Search(FixedPath& path, const Mapped& mapped) {
  if (!SearchComponents(path, mapped.anchorEnd)) return false;
  if ((mapped.directory || path.size() == mapped.anchorEnd) && !IsDirectory(path)) return false;
  return path.size() > 0 || path.Append('/');
}

// The file or directory `name` denotes, its path left in `path`.
bool Resolve(const Name& name, Surroundings& where, FixedPath& path) {
  path.Truncate(0);
  if (!IsUnixRooted(name.text())) {
    const auto mapped = Map(name, where, Reading::kWindows, path);
    return mapped && Search(path, *mapped);
  }
  const auto unix = Map(name, where, Reading::kUnix, path);
  if (!unix) return false;
  if (Search(path, *unix)) return true;
  // Wine keeps to the Unix reading when the folder holding the last
  // component exists. The search rewrote the path: map it afresh.
  path.Truncate(0);
  Map(name, where, Reading::kUnix, path);
  if (path.size() > unix->anchorEnd) {
    path.Truncate(path.view().rfind('/'));
    if (SearchComponents(path, unix->anchorEnd) && IsDirectory(path)) return false;
  }
  path.Truncate(0);
  const auto windows = Map(name, where, Reading::kWindows, path);
  // Without a current drive the Windows reading is the Unix one again.
  return windows && windows->anchorEnd != 0 && Search(path, *windows);
}

std::optional<std::string> Resolved(std::string_view name, Surroundings& where) {
  FixedPath path;
  if (!Resolve(Name(name), where, path)) return std::nullopt;
  return std::string(path.view());
}

}  // namespace

NameContext ProcessNameContext() {
  NameContext context;
  if (const auto prefix = FindWinePrefix()) {
    context.winePrefix = std::string(WithoutTrailingSlashes(prefix->directory));
    context.winePrefix->append(prefix->below);
  }
  std::array<char, PATH_MAX> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) context.currentDirectory = cwd.data();
  return context;
}

std::optional<std::string> ResolveWindowsName(std::string_view name,
                                              const NameContext& context) {
  Surroundings where(context);
  return Resolved(name, where);
}

std::optional<std::string> ResolveWindowsName(std::string_view name) {
  Surroundings where;
  return Resolved(name, where);
}

std::optional<std::string> MapWindowsName(std::string_view name,
                                          const NameContext& context) {
  Surroundings where(context);
  FixedPath path;
  const auto mapped = Map(Name(name), where, Reading::kUnix, path);
  if (!mapped || !AsOpenablePath(path, mapped->directory)) return std::nullopt;
  return std::string(path.view());
}

int OpenWindowsName(std::string_view name, int flags) {
  Surroundings where;
  const Name windowsName(name);
  FixedPath path;
  const auto mapped = Map(windowsName, where, Reading::kUnix, path);
  if (!mapped || !AsOpenablePath(path, mapped->directory)) {
    trace::Report([&](auto& o) { o.NameMapped(name, "", ENOENT); });
    errno = ENOENT;
    return -1;
  }
  // The path as written is the common case and costs one open; the search
  // without regard to case runs only when an entry on the way is missing.
  const int fd = OpenMapped(path.c_str(), flags);
  const int openError = fd >= 0 ? 0 : errno;
  trace::Report([&](auto& o) { o.NameMapped(name, path.view(), openError); });
  if (fd >= 0) return fd;
  if (openError != ENOENT && openError != ENOTDIR) {
    errno = openError;
    return -1;
  }
  const bool found = Resolve(windowsName, where, path);
  trace::Report([&](auto& o) { o.NameSearched(found ? path.view() : std::string_view()); });
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  return OpenMapped(path.c_str(), flags);
}

}  // namespace gpvi::module
