// SPDX-License-Identifier: MIT
// Runs a call in a forked child, so that a call that hangs is killed rather
// than stalling the tests, and so that its peak memory can be read on its
// own. The child writes the call's text back through a pipe.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace gpvi::test {

struct ChildOutcome {
  bool finished = false;        // ended by itself before the time limit
  bool exitedCleanly = false;   // exit status 0 (not a signal, not a sanitizer)
  std::string text;             // what the call returned
  long peakGrowthKiB = 0;       // peak resident memory, less that at the start
};

// `call` runs in the child, whose environment and working directory die
// with it. Children get `limit` before they are killed.
ChildOutcome RunGuarded(const std::function<std::string()>& call,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));

// The same as user `uid` (and its group): needs root. The child drops its
// rights before the call and cannot regain them.
ChildOutcome RunGuardedAs(unsigned uid, const std::function<std::string()>& call,
                          std::chrono::milliseconds limit = std::chrono::seconds(5));

// The user with no rights on this system.
inline constexpr unsigned kNobody = 65534;

// The most a hostile input may make a child's resident memory grow by.
inline constexpr long kMemoryBoundKiB = 64 * 1024;

}  // namespace gpvi::test
