#include "platform/module/pe_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "platform/checked_cursor.h"

namespace gpvi::module {
namespace {

constexpr std::uint16_t kDosSignature = 0x5A4D;       // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;    // "PE\0\0"
constexpr std::uint64_t kDosHeaderSize = 0x40;
constexpr std::uint64_t kNewHeaderOffsetField = 0x3C;  // e_lfanew

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// Fills `out` from `offset`; false on an error or when the file ends first
// (it may have shrunk since it was measured).
bool ReadExactly(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(fd, out.subspan(done).data(), out.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool IsPeImageFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from waiting for a writer; the type check below
  // then turns it away before any read.
  const FileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The file's extent, for range checks only: its bytes are read with pread,
  // never through this view.
  const ByteView whole(nullptr, static_cast<std::size_t>(info.st_size));

  std::array<std::uint8_t, kDosHeaderSize> dosBytes{};
  if (!whole.Contains(0, dosBytes.size()) ||
      !ReadExactly(file.get(), 0, dosBytes)) {
    return false;
  }
  const ByteView dosHeader(dosBytes);
  if (dosHeader.U16(0) != kDosSignature) return false;
  const auto newHeader = dosHeader.U32(kNewHeaderOffsetField);
  if (!newHeader) return false;

  std::array<std::uint8_t, 4> signatureBytes{};
  if (!whole.Contains(*newHeader, signatureBytes.size()) ||
      !ReadExactly(file.get(), *newHeader, signatureBytes)) {
    return false;
  }
  return ByteView(signatureBytes).U32(0) == kPeSignature;
}

}  // namespace gpvi::module
