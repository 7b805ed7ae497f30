// SPDX-License-Identifier: MIT
// Counts the host's checks and prints each failure as it happens, so the
// closing "N passed, N failed" line sums up the whole run.
#pragma once

#include <cstdio>
#include <string>

namespace gpvi::wintest {

class TestReport {
 public:
  bool Check(bool ok, const std::string& what) {
    if (ok) {
      ++passed_;
    } else {
      ++failed_;
      std::printf("FAIL: %s\n", what.c_str());
      std::fflush(stdout);
    }
    return ok;
  }

  // Compares two 8-bit texts byte for byte; shows both, escaped, on failure.
  bool CheckText(const std::string& actual, const std::string& expected, const std::string& what);

  void PrintSummary() const { std::printf("%d passed, %d failed\n", passed_, failed_); }
  [[nodiscard]] bool AllPassed() const { return failed_ == 0 && passed_ > 0; }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

// Printable form of any bytes: non-ASCII and control bytes as \xNN.
std::string Escaped(const std::string& text);

}  // namespace gpvi::wintest
