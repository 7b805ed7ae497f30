#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The concurrency tests under ThreadSanitizer (the preset `tsan`).
set -euo pipefail
cmake --preset tsan >/dev/null
# Only the test programs that hold concurrency tests (the build preset names
# them); the others are left unbuilt and the test preset's filter never
# names them.
cmake --build --preset tsan -j"${GPVI_JOBS:-6}"
ctest --preset tsan -j"$(nproc)"
