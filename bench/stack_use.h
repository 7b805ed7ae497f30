// SPDX-License-Identifier: MIT
// How much of its caller's stack each export takes: every export called once
// through the loaded library, each call the first on a fresh thread (so that
// whatever a thread's first query sets up is counted), with the stack below
// the call painted beforehand. A host's thread needs this much room beside
// its own frames.
#pragma once

#include "fixtures.h"

namespace gpvi::bench {

// Prints the bytes per export and setting, and the largest per query kind;
// false when a call could not be run or answered a failure text.
bool PrintStackUse(const Fixtures& fixtures);

}  // namespace gpvi::bench
