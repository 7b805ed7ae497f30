// SPDX-License-Identifier: MIT
// The locale variables of this process, set as a test case names them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scoped_state.h"

namespace gpvi::test {

// Unsets every locale variable, and LOCPATH, while it lives, and puts back
// what was there when it goes.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (const char* name : kNames) variables_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  }

  // Sets one of those variables; false for any other name.
  bool Set(std::string_view name, const std::string& value) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (name == kNames[i]) {
        variables_[i]->Set(value);
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::array<const char*, 16> kNames = {
      "LC_ALL",      "LC_CTYPE",   "LANG",         "LANGUAGE",       "LC_MESSAGES",
      "LC_TIME",     "LC_NUMERIC", "LC_COLLATE",   "LC_MONETARY",    "LC_PAPER",
      "LC_NAME",     "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
      "LOCPATH"};
  std::vector<std::unique_ptr<ScopedEnv>> variables_;
};

}  // namespace gpvi::test
