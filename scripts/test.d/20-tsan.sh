#!/usr/bin/env bash
# The concurrency tests under ThreadSanitizer.
set -euo pipefail
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGPVI_SANITIZE=thread >/dev/null
# Only the test programs that hold concurrency tests; the others are left
# unbuilt and the filter below never names them.
cmake --build build/tsan --target version_tests library_tests hostile_tests
ctest --test-dir build/tsan --output-on-failure -j"$(nproc)" --timeout 600 -R 'Concurren|Thread'
