#!/usr/bin/env python3
"""Every source file of the tree names its licence on one line of its own
(SPDX-License-Identifier: MIT), near its top, in the comment style of its
language. Files git tracks are checked; prose, data and the lists written
from the export catalogue carry none.

  licence_identifiers.py SOURCE_DIR          check; exit 1 naming the files without
  licence_identifiers.py SOURCE_DIR --add    add the line where it is missing
"""
import os
import subprocess
import sys

IDENTIFIER = "SPDX-License-Identifier: MIT"

# How a file's name ends, and the line its language gives the identifier.
COMMENTS = [
    # C, and the public header, which C89 hosts include too.
    ((".c", "include/GetPanoVersionInfo.h"), "/* " + IDENTIFIER + " */"),
    ((".cpp", ".h", ".cs", ".rc", ".rc.in"), "// " + IDENTIFIER),
    ((".py", ".sh", ".cmake", ".cmake.in", "CMakeLists.txt", ".pc.in", ".ci/run"),
     "# " + IDENTIFIER),
    ((".nsi", ".iss"), "; " + IDENTIFIER),
    ((".1", ".3"), '.\\" ' + IDENTIFIER),
]
# Data and inputs of tests that are no source of ours.
EXCLUDED_FOLDERS = ("fuzz/corpus/",)
# A line that must stay first: a script's interpreter, or a man page's
# preprocessor hint.
KEPT_FIRST = ("#!", "'\\\"")


def comment_for(path):
    for endings, comment in COMMENTS:
        if any(path == ending or path.endswith(ending) for ending in endings):
            return comment
    return None


def tracked_files(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True,
                            check=True).stdout
    return [name for name in listed.decode().split("\0") if name]


def has_identifier(text):
    return any(IDENTIFIER in line for line in text.splitlines()[:3])


def with_identifier(text, comment):
    lines = text.splitlines(keepends=True)
    at = 1 if lines and lines[0].startswith(KEPT_FIRST) else 0
    lines.insert(at, comment + "\n")
    return "".join(lines)


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--add"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    if not os.path.isdir(os.path.join(root, ".git")) and not os.path.isfile(
            os.path.join(root, ".git")):
        print("licence identifiers: not a git checkout, nothing to check")
        return 0
    missing = []
    checked = 0
    for name in tracked_files(root):
        comment = comment_for(name)
        if comment is None or name.startswith(EXCLUDED_FOLDERS):
            continue
        path = os.path.join(root, name)
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        checked += 1
        if has_identifier(text):
            continue
        if len(sys.argv) == 3:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(with_identifier(text, comment))
        missing.append(name)
    if len(sys.argv) == 3:
        print(f"licence identifiers: added to {len(missing)} of {checked} files")
        return 0
    if missing:
        print("no licence identifier in its first three lines:\n  " + "\n  ".join(missing))
        return 1
    print(f"licence identifiers: all {checked} source files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
