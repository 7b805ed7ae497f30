// Helpers of the Win.ini tests: a scratch folder, an environment variable
// set for one test, and GetProfileStringA called on a sentinel-filled buffer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_functions.h"

namespace gpvi::test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string name = (std::filesystem::temp_directory_path() / "gpvi-profile-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets (or, with nullopt, removes) a variable and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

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
