// SPDX-License-Identifier: MIT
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

#include "platform/text/bounded_text.h"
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

// The buffer is the room a text of `capacity` bytes of the code page needs
// here (bounded_text.h), and a guard after it.
inline Answer Profile(const char* section, const char* key, const char* fallback,
                      DWORD capacity = 64) {
  const auto room = static_cast<DWORD>(AnsiRoom(capacity));
  std::vector<char> out(room + kGuard, kSentinel);
  const DWORD count = GetProfileStringA(section, key, fallback, out.data(), capacity);
  return CheckAnswer(out, room, count);
}

inline std::string Hex(const char* text) {
  if (text == nullptr) return "-";
  std::string out;
  for (const char c : std::string_view(text)) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// Writes one question for tests/profile/oracle/compare-profile.sh, which
// asks Wine's own function in `locale`: the file, the arguments, and the
// answer Wine is expected to give, in <dir>/<locale>/<index>.*.
inline void WriteOracleCase(const std::filesystem::path& dir, const std::string& locale, int index,
                            std::string_view ini, const char* section, const char* key,
                            const char* fallback, DWORD capacity, const std::string& label,
                            const std::string& wine) {
  const std::filesystem::path base = dir / locale / std::to_string(index);
  WriteText(base.string() + ".ini", ini);
  WriteText(base.string() + ".args", Hex(section) + "\n" + Hex(key) + "\n" + Hex(fallback) +
                                          "\n" + std::to_string(capacity) + "\n");
  WriteText(base.string() + ".expect", label + "\n" + Hex(wine.c_str()) + "\n");
}

}  // namespace gpvi::test
