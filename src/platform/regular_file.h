// A file opened for reading only when it is a regular file: opening never
// blocks (a FIFO does not wait for a writer) and a FIFO, a device or a
// directory is turned away before a single byte is read from it.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <optional>

namespace gpvi {

class RegularFile {
 public:
  // How every file is opened: read only, without waiting on a FIFO, without
  // becoming a controlling terminal, closed across exec.
  static constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

  explicit RegularFile(const char* path);
  // Takes over a descriptor opened with kOpenFlags (or -1: no file).
  struct Adopt {
    int fd;
  };
  explicit RegularFile(Adopt opened);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  RegularFile(RegularFile&&) = delete;
  RegularFile& operator=(RegularFile&&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  // The size fstat reported; nothing when the file is missing, unreadable
  // or not a regular file.
  [[nodiscard]] std::optional<std::uint64_t> size() const { return size_; }

 private:
  int fd_;
  std::optional<std::uint64_t> size_;
};

}  // namespace gpvi
