#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test: installs what is missing, then runs each stage in scripts/test.d
# in order. Stops at the first stage that fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

passed=0
for stage in scripts/test.d/*.sh; do
  echo "=== $(basename "$stage" .sh)"
  if ! bash "$stage"; then
    echo "stage $(basename "$stage" .sh) failed"
    echo "test stages: $passed passed, 1 failed"
    exit 1
  fi
  passed=$((passed + 1))
done
echo "test stages: $passed passed, 0 failed"
