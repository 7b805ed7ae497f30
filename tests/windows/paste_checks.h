// SPDX-License-Identifier: MIT
// PasteFunc through the DLL: the real lstrcmpiA decides what matches.
#pragma once

#include "library_exports.h"
#include "test_report.h"

namespace gpvi::wintest {

void RunPasteChecks(const LibraryExports& library, TestReport& report);

}  // namespace gpvi::wintest
