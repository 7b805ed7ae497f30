#include "platform/module/resolve_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/wine_prefix.h"

namespace gpvi::module {
namespace {

// Longer paths fail in every file system call, so nothing longer is built.
constexpr std::size_t kMaxPathLength = PATH_MAX - 1;

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Appends the components of `text` to `components`, applying "." and ".."
// lexically; a ".." with nothing left to remove stays at the root.
void AppendComponents(std::string_view text,
                      std::vector<std::string_view>& components) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view component = text.substr(start, end - start);
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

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
  if (::lstat(candidate.c_str(), &info) == 0) return std::string(component);
  // Only a missing entry is looked for under another case: a directory we
  // cannot search, or a file used as a directory, denotes nothing.
  if (errno != ENOENT) return std::nullopt;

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
  return best;
}

std::optional<std::string> DriveRoot(char letter, const NameContext& context) {
  if (!context.winePrefix || context.winePrefix->empty()) return std::nullopt;
  std::string root = WithoutTrailingSlashes(*context.winePrefix);
  if (root != "/") root += '/';
  root += "dosdevices/";
  root += FoldAsciiCase(letter);
  root += ':';
  return root;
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

namespace {

// A name taken apart as Windows forms a full path, before any file is
// looked at: the directory the components hang from, taken as it is, and
// the components below it.
struct SplitName {
  std::string anchor;
  std::vector<std::string_view> components;
};

std::optional<SplitName> Split(std::string_view name, const NameContext& context) {
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  SplitName split;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    // "X:name" without a separator would be relative to drive X's own
    // current directory, which only Windows keeps: it starts at the root.
    auto root = DriveRoot(name[0], context);
    if (!root) return std::nullopt;
    split.anchor = std::move(*root);
    name.remove_prefix(2);
  } else if (IsSeparator(name[0])) {
    split.anchor = "/";
  } else {
    if (!context.currentDirectory || context.currentDirectory->empty() ||
        context.currentDirectory->front() != '/') {
      return std::nullopt;
    }
    split.anchor = "/";
    AppendComponents(*context.currentDirectory, split.components);
  }
  AppendComponents(name, split.components);
  return split;
}

bool NeedsCurrentDirectory(std::string_view name) {
  return !name.empty() && !IsSeparator(name[0]) &&
         !(name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':');
}

}  // namespace

std::optional<std::string> ResolveWindowsName(std::string_view name,
                                              const NameContext& context) {
  auto split = Split(name, context);
  if (!split) return std::nullopt;

  std::string path = std::move(split->anchor);
  if (split->components.empty()) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return path;
  }
  for (const std::string_view component : split->components) {
    if (path.back() != '/') path += '/';
    if (path.size() > kMaxPathLength ||
        component.size() > kMaxPathLength - path.size()) {
      return std::nullopt;
    }
    auto entry = MatchComponent(path, component);
    if (!entry) return std::nullopt;
    path += *entry;
  }
  return path;
}

std::optional<std::string> MapWindowsName(std::string_view name,
                                          const NameContext& context) {
  auto split = Split(name, context);
  if (!split) return std::nullopt;
  std::string path = std::move(split->anchor);
  for (const std::string_view component : split->components) {
    if (path.back() != '/') path += '/';
    if (path.size() > kMaxPathLength ||
        component.size() > kMaxPathLength - path.size()) {
      return std::nullopt;
    }
    path += component;
  }
  return path;
}

int OpenWindowsName(std::string_view name, int flags) {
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
  // The path as written is the common case and costs one open; the search
  // without regard to case runs only when an entry on the way is missing.
  const auto exact = MapWindowsName(name, context);
  if (!exact) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(exact->c_str(), flags);
  if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
  const auto found = ResolveWindowsName(name, context);
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  return ::open(found->c_str(), flags);
}

std::optional<std::string> ResolveWindowsName(std::string_view name) {
  return ResolveWindowsName(name, ProcessNameContext());
}

}  // namespace gpvi::module
