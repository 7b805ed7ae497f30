#!/usr/bin/env bash
# The concurrency tests under ThreadSanitizer.
set -euo pipefail
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGPVI_SANITIZE=thread >/dev/null
cmake --build build/tsan
ctest --test-dir build/tsan --output-on-failure -j"$(nproc)" --timeout 600 -R 'Concurren|Thread'
