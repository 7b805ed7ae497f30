// SPDX-License-Identifier: MIT
// A property every answer must have; a violation stops the fuzzer with the
// input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace gpvi::fuzz {

inline void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

}  // namespace gpvi::fuzz
