#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer; all tests.
# The preset `asan` (CMakePresets.json) is the build a developer gets with
# `cmake --preset asan`: warnings are errors, and no tests found is a failure.
set -euo pipefail
cmake --preset asan >/dev/null
cmake --build --preset asan -j"${GPVI_JOBS:-6}"
ctest --preset asan -j"$(nproc)"
