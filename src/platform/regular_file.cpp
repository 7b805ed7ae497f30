// SPDX-License-Identifier: MIT
#include "platform/regular_file.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <limits>

#include "platform/trace.h"
#include "platform/win32_functions.h"

namespace gpvi {
namespace {

// openat2's flag that makes the open itself fail with EFTYPE for anything
// but a regular file, before a device's driver is called (Linux 7.2 on).
// Its value in the kernel's own headers, where these are older.
#ifdef OPENAT2_REGULAR
constexpr std::uint64_t kOnlyRegular = OPENAT2_REGULAR;
#else
constexpr std::uint64_t kOnlyRegular = std::uint64_t{1} << 32U;
#endif

// The kernel's struct open_how, spelled here: the C library of Debian 12
// has no wrapper and its kernel headers may be missing.
struct OpenHow {
  std::uint64_t flags;
  std::uint64_t mode;
  std::uint64_t resolve;
};

// Set once an open showed that this kernel cannot refuse at open: too old
// for the flag (EINVAL), for openat2 itself (ENOSYS), or a seccomp filter
// that forbids the call (EPERM). A property of the running kernel, so it
// is learnt once per process; relaxed, as it guards no other data.
std::atomic<bool> openThenFstat{false};

// The C library's fstat asks the kernel for newfstatat(fd, "", AT_EMPTY_PATH),
// which first copies and looks at the empty name; the plain fstat call skips
// that (about 0.04 µs of the 0.5 µs it costs after an open on our machines).
// Only where the kernel's record is the C library's struct stat.
int StatusOf(int fd, struct stat& status) {
#if defined(__x86_64__) && defined(SYS_fstat)
  return static_cast<int>(::syscall(SYS_fstat, fd, &status));
#else
  return ::fstat(fd, &status);
#endif
}

// errno for a file that is there and is not regular, by its type.
int NotRegularError(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISSOCK(mode)) return ENXIO;
  return EFTYPE;
}

int Refused(const char* path, int error) {
  if (error != ENXIO) trace::Report([&](auto& o) { o.FileNotRegular(path, error == EISDIR); });
  errno = error;
  return -1;
}

// The way of kernels that cannot refuse at open: open, then look.
int OpenThenFstat(const char* path) {
  const int fd = ::open(path, kReadFlags);
  if (fd < 0) return -1;
  struct stat status {};
  const bool known = StatusOf(fd, status) == 0;
  if (known && S_ISREG(status.st_mode)) return fd;
  ::close(fd);
  const int error = known ? NotRegularError(status.st_mode) : EFTYPE;
  return Refused(path, error);
}

}  // namespace

int OpenRegularFile(const char* path) noexcept {
  if (!openThenFstat.load(std::memory_order_relaxed)) {
    OpenHow how{kReadFlags | kOnlyRegular, 0, 0};
    const auto fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    const int error = errno;
    if (error == EFTYPE) {
      // Only on this path is the file looked at, to say what it is.
      struct stat status {};
      return Refused(path, ::stat(path, &status) == 0 ? NotRegularError(status.st_mode) : EFTYPE);
    }
    if (error != EINVAL && error != ENOSYS && error != EPERM) return -1;
    const int opened = OpenThenFstat(path);
    // EPERM that open(2) gives as well is the file's own, not the kernel's.
    if (error != EPERM || opened >= 0 || errno != EPERM) {
      openThenFstat.store(true, std::memory_order_relaxed);
    }
    return opened;
  }
  return OpenThenFstat(path);
}

int OpenFile(const char* path, int flags) noexcept {
  return flags == kReadFlags ? OpenRegularFile(path) : ::open(path, flags);
}

std::optional<std::size_t> ReadAt(int fd, std::uint64_t offset,
                                  std::span<std::uint8_t> out) noexcept {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - out.size()) {
    return std::nullopt;
  }
  for (;;) {
    const ssize_t got = ::pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

std::uint32_t LastErrorOfOpen(int openError, std::uint32_t notRegular, std::string_view name,
                              std::string_view separators,
                              bool (*folderExists)(std::string_view folder)) {
  switch (openError) {
    case EFTYPE:
      return notRegular;
    case EISDIR:
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENOENT: {
      const std::size_t cut = name.find_last_of(separators);
      if (cut == std::string_view::npos || cut == 0) return ERROR_FILE_NOT_FOUND;
      return folderExists(name.substr(0, cut)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

RegularFile::RegularFile(const char* path) : fd_(OpenRegularFile(path)) {
  if (fd_ < 0) openError_ = errno;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

void UseOpenThenFstatForTesting(bool use) noexcept {
  openThenFstat.store(use, std::memory_order_relaxed);
}

}  // namespace gpvi
