#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library built the ways users build it, from a clean copy of the tree
# (its tracked files, without the build folders): default options only, as a
# user types them.
#   readme       the README's Installing commands, word for word (GCC, Ninja,
#                Release), with HOME in a scratch folder
#   gcc-debug, clang-release, clang-debug
#                the same with another compiler or build type
#   no-gtest     no build type and the default generator, with GoogleTest
#                hidden from CMake: the tests are left out, the rest installs
#   subproject   a parent project that takes the tree in with add_subdirectory
#   fetch        a parent project that takes it with FetchContent from an
#                archive of the tree
#   debian-flags Debian's own build flags (dpkg-buildflags, CPPFLAGS added to
#                CFLAGS and CXXFLAGS as debhelper does for CMake) and its
#                build type None
#   fortify-3    CXXFLAGS=-D_FORTIFY_SOURCE=3
#                For these two the compile and link lines of the library and
#                panoinfo are checked (tests/users/check_hardening_flags.py):
#                the level given stays, nothing given comes twice, and the
#                hardening not given is added.
# Each build must finish with no compiler or CMake warning. Each install is
# linked by the C host of tests/users/ through the installed CMake package
# and through pkg-config, and each host answers from a Win.ini it writes. The
# tests are built where GoogleTest is found, not run: they run in the
# sanitized stage. The builds run side by side, one compile job each, at
# most GPVI_JOBS (6) at a time.
#   15-users.sh [ROAD...]     (all of them by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=${GPVI_JOBS:-6}
started=$(date +%s)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-users.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The clean copy: the files git tracks, as they are in the working tree.
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "users: this stage copies the tree with git ls-files and needs a git checkout"
  exit 1
fi
tree=$scratch/GetPanoVersionInfo
mkdir -p "$tree"
git -C "$root" ls-files -z | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$tree"
tar -czf "$scratch/GetPanoVersionInfo.tar.gz" -C "$scratch" GetPanoVersionInfo
logs=$scratch/logs
mkdir -p "$logs"
# One compile job per build; the builds themselves run side by side.
export CMAKE_BUILD_PARALLEL_LEVEL=1
unset CMAKE_GENERATOR CMAKE_BUILD_TYPE CC CXX CFLAGS CXXFLAGS LDFLAGS

# The commands of the README's Installing section: its first indented block.
readme_commands=$(awk '
  /^## Installing$/ { inside = 1; next }
  inside && /^## / { exit }
  inside && /^    / { print substr($0, 5); found = 1; next }
  inside && found { exit }' "$tree/README.md")
case $readme_commands in
  *"cmake --install"*) ;;
  *) echo "users: no install commands found in the README's Installing section"; exit 1 ;;
esac

step() {  # LOG COMMAND...: runs the command, its output appended to the log
  local log=$1
  shift
  echo "\$ $*" >>"$log"
  "$@" >>"$log" 2>&1
}

# The host of tests/users/ linked with the library installed in PREFIX, both
# ways, each run with a Win.ini of its own.
hosts_of_install() {  # NAME PREFIX LOG [CMAKE ARGUMENTS...]
  local name=$1 prefix=$2 log=$3
  shift 3
  local work=$scratch/hosts-$name
  mkdir -p "$work/package-ini" "$work/pkg-config-ini"
  step "$log" cmake -S "$tree/tests/users/package" -B "$work/package" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" "$@" &&
    step "$log" cmake --build "$work/package" &&
    # No LD_LIBRARY_PATH: CMake gives the host the imported library's RPATH.
    step "$log" "$work/package/host" "$work/package-ini" || return 1
  local cc=cc
  [ "$name" = "${name#clang}" ] || cc=clang
  step "$log" env PKG_CONFIG_PATH="$prefix/lib/pkgconfig" sh -c \
    "$cc '$tree/tests/users/host.c' -o '$work/pkg-config-host' \
       \$(pkg-config --cflags --libs GetPanoVersionInfo)" &&
    step "$log" env LD_LIBRARY_PATH="$prefix/lib" "$work/pkg-config-host" "$work/pkg-config-ini"
}

# A build with default options: configure, build, install into a prefix of
# its own, link the hosts.
user_build() {  # NAME BUILD_TYPE(or "") C_COMPILER CXX_COMPILER [CONFIGURE ARGUMENTS...]
  local name=$1 type=$2 cc=$3 cxx=$4
  shift 4
  local log=$logs/$name.log build=$scratch/build-$name prefix=$scratch/prefix-$name
  local type_argument=()
  [ -z "$type" ] || type_argument=(-DCMAKE_BUILD_TYPE="$type")
  (cd "$tree" && step "$log" env CC="$cc" CXX="$cxx" cmake -S . -B "$build" \
    "${type_argument[@]}" "$@") &&
    step "$log" cmake --build "$build" &&
    step "$log" cmake --install "$build" --prefix "$prefix" &&
    hosts_of_install "$name" "$prefix" "$log" -DCMAKE_C_COMPILER="$cc"
}

# A user build with the flags in the environment, then its compile and link
# lines checked.
flags_build() {  # NAME BUILD_TYPE FORTIFY_LEVEL VARIABLE=VALUE...
  local name=$1 type=$2 level=$3
  shift 3
  (export "$@" && user_build "$name" "$type" gcc g++ -G Ninja) &&
    step "$logs/$name.log" python3 "$tree/tests/users/check_hardening_flags.py" \
      "$scratch/build-$name" "$tree" "$level"
}
debian_flags() {  # the flags dpkg-buildflags gives, as VARIABLE=VALUE words
  local CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
  eval "$(cd "$tree" && dpkg-buildflags --export=sh | grep -E '^export (C|CXX|CPP|LD)FLAGS=')"
  printf '%s\n' "CFLAGS=$CFLAGS $CPPFLAGS" "CXXFLAGS=$CXXFLAGS $CPPFLAGS" "LDFLAGS=$LDFLAGS"
}

readme_build() {
  local log=$logs/readme.log home=$scratch/home
  mkdir -p "$home"
  echo "$readme_commands" >"$log"
  (cd "$tree" && HOME=$home bash -euo pipefail -c "$readme_commands") \
    >>"$log" 2>&1 && hosts_of_install readme "$home/.local" "$log"
}

# The parent projects: only the library is built, with the parent's flags
# (a mark in CMAKE_CXX_FLAGS), and none of ours reach the parent's host.
parent_build() {  # NAME SOURCE CONFIGURE ARGUMENTS...
  local name=$1 source=$2
  shift 2
  local log=$logs/$name.log build=$scratch/build-$name
  mkdir -p "$scratch/$name-ini"
  step "$log" cmake -S "$source" -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_CXX_FLAGS=-DGPVI_PARENT_FLAGS "$@" &&
    step "$log" cmake --build "$build" &&
    step "$log" "$build/host" "$scratch/$name-ini" &&
    step "$log" python3 - "$build" <<'EOF'
import json, os, sys
build = sys.argv[1]
problems = []
with open(os.path.join(build, "compile_commands.json")) as f:
    commands = json.load(f)
ours = [c for c in commands if c["file"].endswith(".cpp")]
host = [c for c in commands if c["file"].endswith("host.c")]
if not ours or len(host) != 1:
    problems.append("compile database: %d of our sources, %d hosts" % (len(ours), len(host)))
for c in ours:
    if "-DGPVI_PARENT_FLAGS" not in c["command"]:
        problems.append("built without the parent's flags: " + c["file"])
for flag in ("-fsanitize", "-Wconversion", "-fstack-protector", "_FORTIFY_SOURCE", "-Werror=format"):
    if host and flag in host[0]["command"]:
        problems.append("the parent's host got " + flag)
cache = open(os.path.join(build, "CMakeCache.txt")).read()
if "\nCMAKE_BUILD_TYPE:STRING=\n" not in cache:
    problems.append("the parent's empty build type was changed")
for unwanted in ("panoinfo", "library_tests", "catalogue_tool", "demo/drive_c/windows/win.ini"):
    for top, _, files in os.walk(build):
        for name in files:
            if os.path.join(top, name).endswith("/" + unwanted):
                problems.append("built for the parent though it needs none: " + unwanted)
if problems:
    print("\n".join(problems))
    sys.exit(1)
print("only the library, with the parent's flags")
EOF
}

# A road's outcome goes to logs/NAME.rc: 0 when it worked without a warning.
road() {  # NAME FUNCTION ARGUMENTS...
  local name=$1
  shift
  if "$@" && no_warnings "$logs/$name.log"; then
    echo 0 >"$logs/$name.rc"
  else
    echo 1 >"$logs/$name.rc"
  fi
}
no_warnings() {
  if grep -E 'warning:|CMake Warning|CMake Deprecation' "$1"; then
    echo "(warnings in $(basename "$1" .log))" >>"$1"
    return 1
  fi
}

names=(readme gcc-debug clang-release clang-debug no-gtest subproject fetch debian-flags fortify-3)
if [ $# -gt 0 ]; then
  for name in "$@"; do
    [[ " ${names[*]} " == *" $name "* ]] || { echo "users: no road named $name"; exit 2; }
  done
  names=("$@")
fi
ran() { [[ " ${names[*]} " == *" $1 "* ]]; }
for name in "${names[@]}"; do
  # At most $jobs builds at a time.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  case $name in
    readme) road readme readme_build & ;;
    gcc-debug) road "$name" user_build "$name" Debug gcc g++ -G Ninja & ;;
    clang-release) road "$name" user_build "$name" Release clang clang++ -G Ninja & ;;
    clang-debug) road "$name" user_build "$name" Debug clang clang++ -G Ninja & ;;
    no-gtest) road "$name" user_build "$name" "" gcc g++ -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON & ;;
    subproject) road "$name" parent_build subproject "$tree/tests/users/parent" \
      -DGPVI_SOURCE_DIR="$tree" & ;;
    fetch) road "$name" parent_build fetch "$tree/tests/users/fetch" \
      -DGPVI_ARCHIVE_URL="file://$scratch/GetPanoVersionInfo.tar.gz" & ;;
    debian-flags)
      mapfile -t given < <(debian_flags)
      road "$name" flags_build "$name" None 2 "${given[@]}" & ;;
    fortify-3) road "$name" flags_build "$name" "" 3 CXXFLAGS=-D_FORTIFY_SOURCE=3 & ;;
  esac
done
wait

failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$logs/$name.rc" 2>/dev/null)" = 0 ]; then
    echo "ok: $name"
    # The hardening words of the flags roads' compile and link lines.
    sed -n 's/^flags: /  /p' "$logs/$name.log"
  else
    failed=1
    echo "FAIL: $name; the end of its log:"
    tail -25 "$logs/$name.log" | sed 's/^/  /'
  fi
done

# What default options must give beyond a working install.
expect_file() {  # WHAT PATH
  if [ -e "$2" ]; then echo "ok: $1"; else echo "FAIL: $1 ($2 is missing)"; failed=1; fi
}
expect_no_file() {
  if [ ! -e "$2" ]; then echo "ok: $1"; else echo "FAIL: $1 ($2 is there)"; failed=1; fi
}
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
if [ $failed -eq 0 ]; then
  for name in readme gcc-debug clang-release clang-debug; do
    ran "$name" || continue
    build=$scratch/build-$name
    [ "$name" = readme ] && build=$tree/build/release
    expect_file "tests built where GoogleTest is found ($name)" "$build/tests/library/library_tests"
    # A Debug build too is plain: no sanitizer, warnings not errors.
    if [ -n "$(cached "$build" GPVI_SANITIZE)" ] || [ "$(cached "$build" GPVI_WERROR)" != OFF ]; then
      echo "FAIL: $name: sanitizers or warnings as errors by default"
      failed=1
    fi
  done
  if ran no-gtest; then
    expect_no_file "no tests without GoogleTest" "$scratch/build-no-gtest/tests/library/library_tests"
    if grep -q 'GoogleTest was not found, so the tests are left out' "$logs/no-gtest.log"; then
      echo "ok: the configure step says the tests were left out and how to get them"
    else
      echo "FAIL: no word of the tests left out"
      failed=1
    fi
    if [ "$(cached "$scratch/build-no-gtest" CMAKE_BUILD_TYPE)" = Release ]; then
      echo "ok: no build type gives Release"
    else
      echo "FAIL: no build type gave [$(cached "$scratch/build-no-gtest" CMAKE_BUILD_TYPE)]"
      failed=1
    fi
  fi
fi

echo "users: $(( $(date +%s) - started )) s"
exit $failed
