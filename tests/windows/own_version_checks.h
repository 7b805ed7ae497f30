// SPDX-License-Identifier: MIT
// The DLL's own version resource, read by Windows' version functions and by
// the library's queries from a copy of the DLL.
#pragma once

#include <string>

#include "library_exports.h"
#include "test_report.h"

namespace gpvi::wintest {

void RunOwnVersionChecks(const LibraryExports& library, const std::string& dllPath,
                         TestReport& report);

}  // namespace gpvi::wintest
