// SPDX-License-Identifier: MIT
#include "floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace gpvi::bench {

// Performs the bare file reads of a query and times them. The constructor does the sizing and
// allocating, so Run is left with system calls alone, and MeasureNanoseconds repeats Run in
// batches. The block's offset is rounded down to its 4 KiB page (5,000 becomes 4,096), and the ini
// buffer has at least one byte to spare.
Floor::Floor(std::string iniPath, std::string programPath, std::uint64_t versionBlockOffset,
             std::uint64_t iniSize)
    : iniPath_(std::move(iniPath)),
      programPath_(std::move(programPath)),
      secondPage_(versionBlockOffset & ~std::uint64_t{4095}),
      iniBuffer_(iniSize / sizeof(Line) + 1),
      iniCapacity_(iniBuffer_.size() * sizeof(Line)) {}

bool Floor::Run() {
  int fd = ::open(iniPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t iniRead = ::read(fd, iniBuffer_.data(), iniCapacity_);
  ::close(fd);
  if (iniRead <= 0) return false;

  fd = ::open(programPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t headers = ::pread(fd, page_.data(), page_.size(), 0);
  // Page 0 is already in the buffer, so its result stands for both reads.
  const ssize_t block = secondPage_ == 0 ? headers
                                         : ::pread(fd, page_.data(), page_.size(),
                                                   static_cast<off_t>(secondPage_));
  ::close(fd);
  return headers > 0 && block > 0;
}

double Floor::MeasureNanoseconds() {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatches = 9;
  constexpr int kCallsPerBatch = 100;
  std::array<double, kBatches> batches{};
  for (double& batch : batches) {
    const auto start = Clock::now();
    for (int call = 0; call < kCallsPerBatch; ++call) Run();
    batch = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
            kCallsPerBatch;
  }
  // Places the fifth of nine batch averages, the median, without a full sort; a few disturbed
  // batches do not shift it much.
  std::nth_element(batches.begin(), batches.begin() + kBatches / 2, batches.end());
  return batches[kBatches / 2];
}

}  // namespace gpvi::bench
