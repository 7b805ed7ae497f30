// Helpers of the Win.ini tests: GetProfileStringA called on a
// sentinel-filled buffer. A text written as a file comes with
// support/hostile_win_ini.h, the scratch folder and the variables set for
// one test with support/scoped_state.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_functions.h"
#include "support/hostile_win_ini.h"
#include "support/scoped_state.h"

namespace gpvi::test {

constexpr char kSentinel = '\xA5';
constexpr std::size_t kGuard = 16;

struct Answer {
  std::string text;
  DWORD count = 0;
};

// `out` was filled with the sentinel before the call: checks that the text
// is terminated at `count` and that nothing after the terminator, within the
// capacity or past it, was touched.
inline Answer CheckAnswer(const std::vector<char>& out, DWORD capacity, DWORD count) {
  Answer answer;
  answer.count = count;
  if (capacity == 0) {
    EXPECT_EQ(count, 0u);
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i], kSentinel) << "byte " << i << " written with capacity 0";
    }
    return answer;
  }
  EXPECT_LT(count, capacity);
  if (count >= capacity) return answer;
  EXPECT_EQ(out[count], '\0') << "no terminator at the count";
  answer.text.assign(out.data(), count);
  for (std::size_t i = count + 1; i < out.size(); ++i) {
    if (out[i] != kSentinel) {
      ADD_FAILURE() << "byte " << i << " past the terminator was written";
      break;
    }
  }
  return answer;
}

inline Answer Profile(const char* section, const char* key, const char* fallback,
                      DWORD capacity = 64) {
  std::vector<char> out(capacity + kGuard, kSentinel);
  const DWORD count = GetProfileStringA(section, key, fallback, out.data(), capacity);
  return CheckAnswer(out, capacity, count);
}

}  // namespace gpvi::test
