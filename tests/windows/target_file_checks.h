// SPDX-License-Identifier: MIT
// Which files a target path may be read from: a full path is read only when
// it holds a program image (its header says so), whatever else is there;
// a relative name only when the loader's search finds an image first.
#pragma once

#include "library_exports.h"
#include "test_report.h"

namespace gpvi::wintest {

void RunTargetFileChecks(const LibraryExports& library, TestReport& report);

}  // namespace gpvi::wintest
