#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages in DIST, as a user gets them, for this machine's
# architecture and for arm64: each set unpacked into a scratch root of its
# own with dpkg -x, and checked: control fields (Multi-Arch, Depends) and
# members, file layout, symbols, changelog, the machine-readable copyright
# file, compressed documentation and hardening. The files the two
# architectures' library packages share outside /usr/lib/<multiarch>/ must be
# the same bytes ("Multi-Arch: same"). The native set is then used: a host
# built there with pkg-config and run, and the packaged panoinfo answering
# against the sample install; the arm64 panoinfo answers the same under
# qemu-user. Last, lintian over all six packages, which must report no error
# and no warning.
#   debian_packages.sh DIST SCRATCH DEMO_PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
dist=$1 scratch=$2 demo=$3
native=$(dpkg --print-architecture)

failed=0
fail() { echo "FAIL: $*"; failed=1; }
expect_equal() {  # what expected actual
  if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
field() { dpkg-deb -f "$1" "$2"; }
control_member() { dpkg-deb --ctrl-tarfile "$1" | tar -xO "./$2"; }
members() { dpkg-deb --ctrl-tarfile "$1" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' '; }
listing() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort | tr '\n' ' '; }
packaged() { dpkg-deb --fsys-tarfile "$1" | tar -xO ".$2"; }

# The licence text: LICENSE's from "Permission", and the copyright file's
# standalone licence paragraph with its continuation lines unfolded.
licence_text() { sed -n '/^Permission/,$p' "$source_dir/LICENSE"; }
copyright_licence_text() {
  awk '/^License: Expat$/ { n++; next } n == 2' "$1" | sed 's/^ //; s/^\.$//'
}

# The packages of one architecture.
check_architecture() {  # ARCH
  local arch=$1 root=$scratch/debian-root-$1 multiarch runtime development tool deb package
  multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  local libdir=$root/usr/lib/$multiarch
  echo "--- Debian packages ($arch)"
  rm -rf "$root"
  mkdir -p "$root"
  runtime=$(ls "$dist"/libgetpanoversioninfo1_*_"$arch".deb)
  development=$(ls "$dist"/libgetpanoversioninfo-dev_*_"$arch".deb)
  tool=$(ls "$dist"/panoinfo_*_"$arch".deb)
  for deb in "$runtime" "$development" "$tool"; do
    dpkg -x "$deb" "$root"
    expect_equal "$(field "$deb" Package) is for $arch" "$arch" "$(field "$deb" Architecture)"
  done
  local version
  version=$(field "$runtime" Version)

  # Control fields: shlibdeps found the C and C++ runtimes by their package
  # names (a cross build's too); the development files and panoinfo (which
  # loads the library at run time) name the library.
  for deb in "$runtime" "$tool"; do
    case $(field "$deb" Depends) in
      *cross* | *:*) fail "$(field "$deb" Package): a cross package or qualifier in Depends: $(field "$deb" Depends)" ;;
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
  expect_equal "Multi-Arch of the library, its development files and panoinfo" "same same foreign" \
    "$(field "$runtime" Multi-Arch) $(field "$development" Multi-Arch) $(field "$tool" Multi-Arch)"
  expect_equal "shlibs of the runtime package" \
    "libGetPanoVersionInfo 1 libgetpanoversioninfo1 (>= $version)" \
    "$(control_member "$runtime" shlibs)"
  # The loader's cache is updated by the ldconfig trigger; no package has
  # maintainer scripts.
  expect_equal "runtime package control members" "control md5sums shlibs symbols triggers " \
    "$(members "$runtime")"
  expect_equal "runtime package trigger" "activate-noawait ldconfig" \
    "$(control_member "$runtime" triggers)"
  for deb in "$development" "$tool"; do
    expect_equal "$(field "$deb" Package) control members" "control md5sums " "$(members "$deb")"
  done
  # The symbols file names every export of the packaged library, and nothing
  # else (dpkg-gensymbols at its strictest level fails on any difference).
  control_member "$runtime" symbols >"$scratch/symbols-$arch"
  if (cd "$scratch" && dpkg-gensymbols -q -c4 -a"$arch" -plibgetpanoversioninfo1 -v"$version" \
        -P"$root" -e"$libdir/libGetPanoVersionInfo.so.1.0.0" -I"$scratch/symbols-$arch" \
        -O"$scratch/symbols-$arch.out"); then
    echo "ok: the symbols file lists the library's exports"
  else
    fail "the symbols file and the library's exports differ"
  fi
  # The changelog's latest entry is the package's version, by its maintainer.
  for deb in "$runtime" "$development" "$tool"; do
    package=$(field "$deb" Package)
    expect_equal "$package changelog entry" \
      "getpanoversioninfo ($version) unstable; urgency=medium" \
      "$(packaged "$deb" "/usr/share/doc/$package/changelog.Debian.gz" | gzip -dc | head -1)"
  done

  # The Debian file layout: each file in the package it belongs to, the
  # documentation compressed.
  local doc=/usr/share/doc
  expect_equal "runtime package files" \
    "/usr/lib/$multiarch/libGetPanoVersionInfo.so.1 /usr/lib/$multiarch/libGetPanoVersionInfo.so.1.0.0 $doc/libgetpanoversioninfo1/changelog.Debian.gz $doc/libgetpanoversioninfo1/copyright /usr/share/lintian/overrides/libgetpanoversioninfo1 " \
    "$(listing "$runtime")"
  expect_equal "development package files" \
    "/usr/include/GetPanoVersionInfo.h /usr/lib/$multiarch/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfig.cmake /usr/lib/$multiarch/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfigVersion.cmake /usr/lib/$multiarch/cmake/GetPanoVersionInfo/GetPanoVersionInfoTargets-release.cmake /usr/lib/$multiarch/cmake/GetPanoVersionInfo/GetPanoVersionInfoTargets.cmake /usr/lib/$multiarch/libGetPanoVersionInfo.so /usr/lib/$multiarch/pkgconfig/GetPanoVersionInfo.pc $doc/libgetpanoversioninfo-dev/README.md.gz $doc/libgetpanoversioninfo-dev/changelog.Debian.gz $doc/libgetpanoversioninfo-dev/changelog.gz $doc/libgetpanoversioninfo-dev/copyright /usr/share/lintian/overrides/libgetpanoversioninfo-dev /usr/share/man/man3/GetPanoVersionInfo.3.gz " \
    "$(listing "$development")"
  expect_equal "panoinfo package files" \
    "/usr/bin/panoinfo $doc/panoinfo/changelog.Debian.gz $doc/panoinfo/copyright /usr/share/lintian/overrides/panoinfo /usr/share/man/man1/panoinfo.1.gz " \
    "$(listing "$tool")"
  if packaged "$development" "$doc/libgetpanoversioninfo-dev/README.md.gz" | gzip -dc |
       cmp -s - "$source_dir/README.md"; then
    echo "ok: the development package's README.md.gz is the README"
  else
    fail "README.md.gz is not the README"
  fi

  # The copyright file in the machine-readable format, with the licence of
  # LICENSE and its copyright holder.
  local copyright=$root$doc/libgetpanoversioninfo1/copyright
  expect_equal "copyright format" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$(head -1 "$copyright")"
  expect_equal "copyright holder as in LICENSE" \
    "$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" \
    "$(sed -n 's/^Copyright: //p' "$copyright")"
  if diff <(licence_text) <(copyright_licence_text "$copyright") >/dev/null; then
    echo "ok: the copyright file's licence text is LICENSE's"
  else
    fail "the copyright file's licence text differs from LICENSE:"
    diff <(licence_text) <(copyright_licence_text "$copyright") || true
  fi

  case $(LC_ALL=C readelf -h "$libdir/libGetPanoVersionInfo.so.1.0.0" | sed -n 's/^ *Machine: *//p') in
    *AArch64*) [ "$arch" = arm64 ] && echo "ok: the arm64 library is an AArch64 object" ||
      fail "the $arch library is an AArch64 object" ;;
    *X86-64*) [ "$arch" = amd64 ] && echo "ok: the amd64 library is an x86-64 object" ||
      fail "the $arch library is an x86-64 object" ;;
    *) fail "the $arch library is for an unexpected machine" ;;
  esac
  bash "$here/check_hardening.sh" "$libdir/libGetPanoVersionInfo.so.1.0.0" "$root/usr/bin/panoinfo" ||
    failed=1
}

for arch in "$native" arm64; do check_architecture "$arch"; done

echo "--- both architectures"
# One copyright holder: LICENSE's, in the DLL's version resource too.
holder=$(sed -n 's/^Copyright (c) [0-9, -]* //p' "$source_dir/LICENSE")
# One contact: the maintainer the packages name, in the copyright file as
# upstream's and in SECURITY.md as the one to report a fault to.
maintainer=$(field "$(ls "$dist"/libgetpanoversioninfo1_*_"$native".deb)" Maintainer)
expect_equal "the copyright file's Upstream-Contact is the packages' maintainer" "$maintainer" \
  "$(sed -n 's/^Upstream-Contact: //p' "$scratch/debian-root-$native/usr/share/doc/panoinfo/copyright")"
if grep -qF "    $maintainer" "$source_dir/SECURITY.md"; then
  echo "ok: SECURITY.md names the packages' maintainer as its contact"
else
  fail "SECURITY.md does not name $maintainer"
fi
expect_equal "the DLL's LegalCopyright names LICENSE's holder" "$holder" \
  "$(sed -n 's/.*"LegalCopyright", "Copyright (C) @gpvi_copyright_years@ \(.*\)"$/\1/p' \
       "$source_dir/GetPanoVersionInfo.rc.in")"
# "Multi-Arch: same": every file outside the multiarch folder is the same on
# both architectures, or the two can't be installed together.
for package in libgetpanoversioninfo1 libgetpanoversioninfo-dev; do
  shared() {  # ARCH: "md5 path" of the files outside /usr/lib/<multiarch>/
    dpkg-deb --ctrl-tarfile "$(ls "$dist/${package}"_*_"$1".deb)" | tar -xO ./md5sums |
      grep -v ' usr/lib/[^/]*-linux-gnu/' | sort -k2
  }
  if diff <(shared "$native") <(shared arm64); then
    echo "ok: $package: the files both architectures share are the same"
  else
    fail "$package: files both architectures share differ"
  fi
done

root=$scratch/debian-root-$native
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$root/usr/lib/$multiarch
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
version=$(field "$(ls "$dist"/panoinfo_*_"$native".deb)" Version)
expect_equal "panoinfo --library" "12.0.3.455" \
  "$(WINEPREFIX=$demo WININI= "$root/usr/bin/panoinfo" --library "$libdir/libGetPanoVersionInfo.so.1" '#18')"
expect_equal "panoinfo finds the packaged library" \
  "\"library\": \"$libdir/libGetPanoVersionInfo.so.1\"," \
  "$(WINEPREFIX=$demo WININI= "$root/usr/bin/panoinfo" --json '#2' | sed -n 2p | sed 's/^ *//')"
expect_equal "panoinfo --version" "panoinfo ${version%-*}" "$("$root/usr/bin/panoinfo" --version)"
# The arm64 panoinfo, finding the arm64 library beside it, answers the same.
arm64_root=$scratch/debian-root-arm64
if cmp -s <(WINEPREFIX=$demo WININI= "$root/usr/bin/panoinfo" --all) \
     <(WINEPREFIX=$demo WININI= qemu-aarch64 -L /usr/aarch64-linux-gnu \
         "$arm64_root/usr/bin/panoinfo" --all); then
  echo "ok: the arm64 panoinfo, under qemu-aarch64, answers as the $native one"
else
  fail "the arm64 panoinfo answers otherwise than the $native one"
fi

# lintian: no error and no warning (the one override says why it is there).
if lintian_output=$(lintian --fail-on error,warning "$dist"/*.deb 2>&1); then
  echo "ok: lintian reports no error and no warning"
else
  fail "lintian:"
fi
grep -v 'running with root privileges' <<<"$lintian_output" | sed 's/^/  lintian: /' || true
exit $failed
