#!/usr/bin/env bash
# The Debian packages in DIST, as a user gets them: unpacked into a scratch
# root with dpkg -x, a host built there with pkg-config and run, and the
# packaged panoinfo answering against the sample install; their control
# fields and members, file layout, symbols, changelog and hardening checked,
# and lintian over all three, which must report no error and no warning.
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
control_member() { dpkg-deb --ctrl-tarfile "$1" | tar -xO "./$2"; }
expect_equal "shlibs of the runtime package" \
  "libGetPanoVersionInfo 1 libgetpanoversioninfo1 (>= $version)" \
  "$(control_member "$runtime" shlibs)"
# The loader's cache is updated by the ldconfig trigger; no package has
# maintainer scripts.
members() { dpkg-deb --ctrl-tarfile "$1" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' '; }
expect_equal "runtime package control members" "control md5sums shlibs symbols triggers " \
  "$(members "$runtime")"
expect_equal "runtime package trigger" "activate-noawait ldconfig" "$(control_member "$runtime" triggers)"
for deb in "$development" "$tool"; do
  expect_equal "$(field "$deb" Package) control members" "control md5sums " "$(members "$deb")"
done
# The symbols file names every export of the packaged library, and nothing
# else (dpkg-gensymbols at its strictest level fails on any difference).
control_member "$runtime" symbols >"$scratch/symbols"
if (cd "$scratch" && dpkg-gensymbols -q -c4 -plibgetpanoversioninfo1 -v"$version" -P"$root" \
      -I"$scratch/symbols" -O"$scratch/symbols.out"); then
  echo "ok: the symbols file lists the library's exports"
else
  fail "the symbols file and the library's exports differ"
fi
# The changelog's latest entry is the package's version, by its maintainer.
for deb in "$runtime" "$development" "$tool"; do
  package=$(field "$deb" Package)
  latest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$package/changelog.Debian.gz" |
    gzip -dc | head -1)
  expect_equal "$package changelog entry" "getpanoversioninfo ($version) unstable; urgency=medium" \
    "$latest"
done
case $(field "$runtime" Maintainer) in
  *" <"*@*">") echo "ok: Maintainer is a name and an address" ;;
  *) fail "Maintainer: $(field "$runtime" Maintainer)" ;;
esac

# The Debian file layout: each file in the package it belongs to.
listing() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort | tr '\n' ' '; }
expect_equal "runtime package files" \
  "/usr/lib/$multiarch/libGetPanoVersionInfo.so.1 /usr/lib/$multiarch/libGetPanoVersionInfo.so.1.0.0 /usr/share/doc/libgetpanoversioninfo1/changelog.Debian.gz /usr/share/doc/libgetpanoversioninfo1/copyright /usr/share/lintian/overrides/libgetpanoversioninfo1 " \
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
  "/usr/bin/panoinfo /usr/share/doc/panoinfo/changelog.Debian.gz /usr/share/doc/panoinfo/copyright /usr/share/lintian/overrides/panoinfo /usr/share/man/man1/panoinfo.1.gz " \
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

# lintian: no error and no warning (the one override says why it is there).
if lintian_output=$(lintian --fail-on error,warning "$runtime" "$development" "$tool" 2>&1); then
  echo "ok: lintian reports no error and no warning"
else
  fail "lintian:"
fi
grep -v 'running with root privileges' <<<"$lintian_output" | sed 's/^/  lintian: /' || true
exit $failed
