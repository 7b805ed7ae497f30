#include "platform/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace gpvi {

RegularFile::RegularFile(const char* path) : RegularFile(Adopt{::open(path, kOpenFlags)}) {}

RegularFile::RegularFile(Adopt opened) : fd_(opened.fd) {
  struct stat status {};
  if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size >= 0) {
    size_ = static_cast<std::uint64_t>(status.st_size);
  }
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace gpvi
