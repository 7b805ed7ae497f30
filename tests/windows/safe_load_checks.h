// SPDX-License-Identifier: MIT
// The target files come from a path in Win.ini; reading their version data
// must run none of their code. These checks query trace targets (see
// trace_target.cpp, trace_program.cpp) and look for the marks they leave.
#pragma once

#include <string>

#include "library_exports.h"
#include "test_report.h"

namespace gpvi::wintest {

struct TraceFiles {
  std::string targetDll;      // trace_target.dll: marks from DllMain and TLS
  std::string program;        // trace_program.exe: imports the dependency
  std::string dependencyDll;  // trace_dependency.dll: marks from DllMain
};

void RunSafeLoadChecks(const LibraryExports& library, const TraceFiles& files,
                       TestReport& report);

}  // namespace gpvi::wintest
