// SPDX-License-Identifier: MIT
// Counts heap allocations made anywhere in the process, the loaded library's
// included, by wrapping malloc and its siblings (see allocation_count.cpp).
#pragma once

#include <cstdint>

namespace gpvi::bench {

// False in sanitizer builds, whose allocator must not be wrapped.
bool AllocationCountingActive();
std::uint64_t AllocationCount();
void CountAllocation();

}  // namespace gpvi::bench
