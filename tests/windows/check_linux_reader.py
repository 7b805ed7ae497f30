#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads a built GetPanoVersionInfo.dll's version resource with the Linux
library, as a host would: a Win.ini whose install directory holds a copy of
the DLL named Pano.exe, and the queries called through ctypes. The answers
must be the project version the MinGW build was configured with.

usage: check_linux_reader.py LINUX_LIBRARY DLL PROJECT_VERSION
"""
import ctypes
import os
import shutil
import sys
import tempfile


def version_words(version):
    words = [int(part) for part in version.split(".")]
    return ".".join(str(word) for word in (words + [0, 0, 0, 0])[:4])


def main():
    library_path, dll, version = sys.argv[1:4]
    expected = {
        "TQGetPanoFileVersion2": version_words(version),
        "TQGetPanoFileVersion1": version,
        "TQGetPanoProductVersion": version,
        "TQGetPanoOriginalFileName": "GetPanoVersionInfo.dll",
        "TQGetPanoInternalName": "GetPanoVersionInfo",
        "TQGetPanoProductName": "GetPanoVersionInfo",
    }
    failures = []
    with tempfile.TemporaryDirectory(prefix="gpvi-linux-reader.") as prefix:
        install = os.path.join(prefix, "dosdevices", "c:", "Quorvel")
        os.makedirs(install)
        shutil.copyfile(dll, os.path.join(install, "Pano.exe"))
        win_ini = os.path.join(prefix, "win.ini")
        with open(win_ini, "w", encoding="ascii") as out:
            out.write("[Quorvel Install]\r\nInstallDirectory=C:\\Quorvel\r\n")
        os.environ["WINEPREFIX"] = prefix
        os.environ["WININI"] = win_ini
        library = ctypes.CDLL(os.path.abspath(library_path))
        for name, want in expected.items():
            query = getattr(library, name)
            query.restype = ctypes.c_char_p
            query.argtypes = []
            got = query().decode("latin-1")
            print(f"{name}: {got}")
            if got != want:
                failures.append(f"{name} answers {got!r}, not {want!r}")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"the Linux reader reads {os.path.basename(dll)} as version {version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
