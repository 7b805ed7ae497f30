// SPDX-License-Identifier: MIT
// The floor: the fewest system calls a query can make. Win.ini read once,
// the program file opened, one 4 KiB read of its headers and one of the page
// holding the version block (none when that is the first page), closed: 7
// calls (6), no parsing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gpvi::bench {

class Floor {
 public:
  Floor(std::string iniPath, std::string programPath, std::uint64_t versionBlockOffset,
        std::uint64_t iniSize);

  // One query's worth of system calls; false when one of them failed.
  bool Run();

  // Median cost of Run in nanoseconds, over short batches.
  double MeasureNanoseconds();

 private:
  std::string iniPath_;
  std::string programPath_;
  std::uint64_t secondPage_;
  // Both buffers 64-byte aligned: on these machines the kernel copies into a
  // destination that is not 32-byte aligned several times slower, and the
  // floor is meant to be the fastest way.
  struct alignas(64) Line {
    std::uint8_t bytes[64];
  };
  std::vector<Line> iniBuffer_;  // the whole Win.ini in one read
  std::size_t iniCapacity_;
  alignas(64) std::array<std::uint8_t, 4096> page_{};
};

}  // namespace gpvi::bench
