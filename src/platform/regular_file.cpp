#include "platform/regular_file.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gpvi {
namespace {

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

}  // namespace

RegularFile::RegularFile(const char* path) : RegularFile(Adopt{::open(path, kOpenFlags)}) {}

RegularFile::RegularFile(Adopt opened) : fd_(opened.fd) {
  struct stat status {};
  if (fd_ >= 0 && StatusOf(fd_, status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size >= 0) {
    size_ = static_cast<std::uint64_t>(status.st_size);
  }
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace gpvi
