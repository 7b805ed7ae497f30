// SPDX-License-Identifier: MIT
// Runs the scenario table shared with the Linux tests against the DLL.
#pragma once

#include "library_exports.h"
#include "test_report.h"

namespace gpvi::wintest {

void RunScenarioChecks(const LibraryExports& library, TestReport& report);

}  // namespace gpvi::wintest
