// SPDX-License-Identifier: MIT
// How every file the library reads is opened and read: only a regular file
// opens, opening never blocks (a FIFO does not wait for a writer) and a
// FIFO, a device or a directory is turned away before a single byte is read
// from it. Where the kernel can refuse them at open, a device's driver is
// not even opened (no serial line's DTR pulse, no tape rewound, no watchdog
// started).
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The error an open refused for a file that is not a regular one gives;
// C libraries older than the kernels that know the refusal lack the name.
#ifndef EFTYPE
#define EFTYPE 134
#endif

namespace gpvi {

// How every file is opened: read only, without waiting on a FIFO or on a
// lease holder, without becoming a controlling terminal, closed across exec.
inline constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens `path` with kReadFlags when it is a regular file. The descriptor,
// or -1 with errno as open(2) sets it, except for a file that is there but
// is not a regular file: EISDIR for a folder, ENXIO for a socket (what
// open(2) itself says of one) and EFTYPE for any other (a FIFO, a device).
int OpenRegularFile(const char* path) noexcept;

// Opens `path` as open(2) does with `flags`; with kReadFlags, the way this
// library opens what it reads, as OpenRegularFile.
int OpenFile(const char* path, int flags) noexcept;

// Reads into `out` from `offset` of a file OpenRegularFile opened: the
// bytes read, fewer than asked only at the end of the file (a regular file
// gives all that is there in one call, so a short read is its end and is
// not followed by another); nothing on a read error.
std::optional<std::size_t> ReadAt(int fd, std::uint64_t offset,
                                  std::span<std::uint8_t> out) noexcept;

// The last error a Windows function that reads a file leaves when opening
// it failed with errno `openError` of OpenRegularFile: `notRegular` for a
// FIFO or a device; 5 for a folder or a file that cannot be read; 3 when a
// folder on the way is not one; for a missing file 2, or 3 when its folder
// (`name` up to its last character of `separators`) is missing too, which
// `folderExists` is asked only then; 2 for anything else.
std::uint32_t LastErrorOfOpen(int openError, std::uint32_t notRegular, std::string_view name,
                              std::string_view separators,
                              bool (*folderExists)(std::string_view folder));

// Owns a descriptor from OpenRegularFile (or -1: no file) and closes it.
class RegularFile {
 public:
  explicit RegularFile(const char* path);
  struct Adopt {
    int fd;
  };
  explicit RegularFile(Adopt opened) : fd_(opened.fd) {}
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  RegularFile(RegularFile&&) = delete;
  RegularFile& operator=(RegularFile&&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  // errno of a failed open (0: it opened).
  [[nodiscard]] int openError() const { return openError_; }

 private:
  int fd_;
  int openError_ = 0;
};

// For tests only, never reached by a user: true makes every later open take
// the way of kernels that cannot refuse a file at open (open, then fstat),
// false lets the refusal at open be tried again.
void UseOpenThenFstatForTesting(bool use) noexcept;

}  // namespace gpvi
