#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The libFuzzer targets, each for a bounded time (GPVI_FUZZ_SECONDS, a
# minute by default), all at once, from the kept corpus in fuzz/corpus/ and
# the generated seeds. What a run finds stays in build/fuzz/corpus/; the
# tree is not changed (scripts/fuzz.sh --merge keeps it).
set -euo pipefail
exec bash "$(dirname "$0")/../fuzz.sh" "${GPVI_FUZZ_SECONDS:-60}"
