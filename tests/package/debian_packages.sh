#!/usr/bin/env bash
# The Debian packages in DIST, as a user gets them: unpacked into a scratch
# root with dpkg -x, a host built there with pkg-config and run, and the
# packaged panoinfo answering against the sample install; their control
# fields, file layout and hardening checked.
#   debian_packages.sh DIST SCRATCH DEMO_PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
dist=$1 scratch=$2 demo=$3
multiarch=$(gcc -print-multiarch)
root=$scratch/debian-root
libdir=$root/usr/lib/$multiarch
rm -rf "$root"
mkdir -p "$root"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
expect_equal() {  # what expected actual
  if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}

runtime=$(ls "$dist"/libgetpanoversioninfo1_*.deb)
development=$(ls "$dist"/libgetpanoversioninfo-dev_*.deb)
tool=$(ls "$dist"/panoinfo_*.deb)
for deb in "$runtime" "$development" "$tool"; do dpkg -x "$deb" "$root"; done

# Control fields: shlibdeps found the C and C++ runtimes; the development
# files and panoinfo (which loads the library at run time) name the library.
field() { dpkg-deb -f "$1" "$2"; }
version=$(field "$runtime" Version)
for deb in "$runtime" "$tool"; do
  case $(field "$deb" Depends) in
    *libc6*libstdc++6*) echo "ok: $(field "$deb" Package) depends on the C and C++ runtimes" ;;
    *) fail "$(field "$deb" Package): Depends lacks libc6/libstdc++6: $(field "$deb" Depends)" ;;
  esac
done
expect_equal "development package depends on the library" \
  "libgetpanoversioninfo1 (= $version)" "$(field "$development" Depends)"
case $(field "$tool" Depends) in
  "libgetpanoversioninfo1 (= $version)"*) echo "ok: panoinfo depends on the library" ;;
  *) fail "panoinfo: Depends: $(field "$tool" Depends)" ;;
esac
expect_equal "shlibs of the runtime package" \
  "libGetPanoVersionInfo 1 libgetpanoversioninfo1 (>= $version)" \
  "$(dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./shlibs)"

# The Debian file layout: each file in the package it belongs to.
listing() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort | tr '\n' ' '; }
expect_equal "runtime package files" \
  "/usr/lib/$multiarch/libGetPanoVersionInfo.so.1 /usr/lib/$multiarch/libGetPanoVersionInfo.so.1.0.0 /usr/share/doc/libgetpanoversioninfo1/copyright " \
  "$(listing "$runtime")"
for file in /usr/include/GetPanoVersionInfo.h /usr/lib/$multiarch/libGetPanoVersionInfo.so \
            /usr/lib/$multiarch/pkgconfig/GetPanoVersionInfo.pc \
            /usr/lib/$multiarch/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfig.cmake; do
  case " $(listing "$development")" in
    *" $file "*) echo "ok: development package has $file" ;;
    *) fail "development package lacks $file" ;;
  esac
done
expect_equal "panoinfo package files" \
  "/usr/bin/panoinfo /usr/share/doc/panoinfo/copyright /usr/share/man/man1/panoinfo.1.gz " \
  "$(listing "$tool")"
manual=$(LC_ALL=C MANWIDTH=80 man -l "$root/usr/share/man/man1/panoinfo.1.gz" 2>/dev/null || true)
if grep -q 'EXIT STATUS' <<<"$manual"; then
  echo "ok: the manual page renders"
else
  fail "the manual page does not render"
fi
# Every option --help offers is in the manual page.
help=$("$root/usr/bin/panoinfo" --help)
for option in $(grep -oE -- '--[a-z]+' <<<"$help" | sort -u); do
  grep -qF -- "$option" <<<"$manual" || fail "the manual page lacks $option"
done

bash "$here/check_hardening.sh" "$libdir/libGetPanoVersionInfo.so.1.0.0" "$root/usr/bin/panoinfo" ||
  failed=1

# A host linked with what pkg-config says, run against the unpacked library.
export PKG_CONFIG_PATH=$libdir/pkgconfig
if cc "$source_dir/tests/panoinfo/install_host/linked_host.c" -o "$scratch/linked_host" \
     $(pkg-config --cflags --libs GetPanoVersionInfo); then
  expect_equal "pkg-config host" \
    'C:\Program Files\Quorvel|12.0.3.455|tqgetqvfileversion2();' \
    "$(LD_LIBRARY_PATH=$libdir WINEPREFIX=$demo WININI= "$scratch/linked_host")"
else
  fail "the pkg-config host does not build"
fi

# The packaged panoinfo: given the library, and finding it by itself in
# ../lib/<multiarch> from /usr/bin.
expect_equal "panoinfo --library" "12.0.3.455" \
  "$(WINEPREFIX=$demo WININI= "$root/usr/bin/panoinfo" --library "$libdir/libGetPanoVersionInfo.so.1" '#18')"
expect_equal "panoinfo finds the packaged library" \
  "\"library\": \"$libdir/libGetPanoVersionInfo.so.1\"," \
  "$(WINEPREFIX=$demo WININI= "$root/usr/bin/panoinfo" --json '#2' | sed -n 2p | sed 's/^ *//')"
expect_equal "panoinfo --version" "panoinfo ${version%-*}" "$("$root/usr/bin/panoinfo" --version)"
exit $failed
