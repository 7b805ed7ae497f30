#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that ELF files were built with Debian's hardening flags, from what
# the files themselves hold (readelf):
#   full RELRO: a GNU_RELRO segment and immediate binding (BIND_NOW / NOW);
#   the stack protector: __stack_chk_fail imported;
#   _FORTIFY_SOURCE: checked variants (__*_chk) of the C library imported;
#   no executable stack.
#   check_hardening.sh FILE...
set -euo pipefail
failed=0
for file in "$@"; do
  problems=()
  segments=$(readelf -lW "$file")
  dynamic=$(readelf -dW "$file")
  symbols=$(readelf --dyn-syms -W "$file")
  grep -q 'GNU_RELRO' <<<"$segments" || problems+=("no GNU_RELRO segment")
  grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || problems+=("no immediate binding (BIND_NOW)")
  grep -Eq ' UND __stack_chk_fail' <<<"$symbols" || problems+=("no stack protector (__stack_chk_fail)")
  grep -Eq ' UND __[a-z]+_chk@' <<<"$symbols" || problems+=("no fortified functions (__*_chk)")
  if grep -Eq 'GNU_STACK.* RWE ' <<<"$segments"; then problems+=("executable stack"); fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "hardened: $file"
  else
    failed=1
    for problem in "${problems[@]}"; do echo "NOT hardened: $file: $problem"; done
  fi
done
exit $failed
