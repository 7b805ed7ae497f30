// SPDX-License-Identifier: MIT
// Runs a program as a user would, with its output captured, so panoinfo and
// the example hosts are tested as the binaries they are.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gpvi::test {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

// The environment of this process with `changes` applied: a value sets a
// variable, nullopt removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// The sample install is a Wine prefix: its Win.ini says C:\Program Files\Quorvel.
inline const EnvironmentChanges kDemo = {{"WINEPREFIX", GPVI_DEMO_DIR}, {"WININI", std::nullopt}};

// stdout and stderr are pipes (not a terminal).
ProcessResult RunProgram(const std::vector<std::string>& argv, const EnvironmentChanges& changes = {});

// stdout and stderr are one pseudo-terminal; its text is `out`.
ProcessResult RunOnTerminal(const std::vector<std::string>& argv,
                            const EnvironmentChanges& changes = {});

// A shell command line (/bin/sh -c), for build steps.
ProcessResult Shell(const std::string& command, const EnvironmentChanges& changes = {});

// A fresh directory that is removed with the object.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace gpvi::test
