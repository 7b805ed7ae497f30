#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The hardening on the compile and link lines of the library and panoinfo
in a build made with flags of its own: the _FORTIFY_SOURCE level given stays
(one -D, no -U), and the stack protector, the format checks, RELRO and
immediate binding are each there exactly once, whether the flags gave them
or the build added them.
  check_hardening_flags.py BUILD_DIR SOURCE_DIR FORTIFY_LEVEL"""
import json
import os
import re
import shlex
import subprocess
import sys

build, source, level = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
problems = []

with open(os.path.join(build, "compile_commands.json")) as f:
    commands = json.load(f)
# The hardened code: the library's sources and panoinfo's, not the tests'.
hardened = [c for c in commands
            if os.path.realpath(c["file"]).startswith((source + "/src/", source + "/tools/panoinfo/"))]
if not hardened:
    problems.append("no compile line of the library or panoinfo in compile_commands.json")

def count(words, word):
    return sum(1 for w in words if w == word)

def hardening_words(words):
    return " ".join(w for w in words if re.search(r"FORTIFY|stack-|format|-z,|^-O|^-g$", w))

shown = []
for c in hardened:
    words = shlex.split(c["command"])
    if c["file"].endswith("query_pipeline.cpp"):
        shown.append("flags: compile query_pipeline.cpp: " + hardening_words(words))
    where = os.path.relpath(c["file"], source)
    fortify = [w for w in words if "_FORTIFY_SOURCE" in w]
    if fortify != ["-D_FORTIFY_SOURCE=" + level]:
        problems.append("%s: _FORTIFY_SOURCE as %s, wanted only -D_FORTIFY_SOURCE=%s"
                        % (where, fortify, level))
    protectors = [w for w in words if w.startswith("-fstack-protector")]
    if protectors != ["-fstack-protector-strong"]:
        problems.append("%s: stack protector flags %s" % (where, protectors))
    for flag in ("-Wformat", "-Werror=format-security"):
        if count(words, flag) != 1:
            problems.append("%s: %s %d times" % (where, flag, count(words, flag)))

# The link lines, as ninja runs them.
lines = subprocess.run(["ninja", "-C", build, "-t", "commands", "GetPanoVersionInfo", "panoinfo"],
                       check=True, capture_output=True, text=True).stdout.splitlines()
for output in ("src/libGetPanoVersionInfo.so.", "src/panoinfo"):
    link = [l for l in lines if re.search(r" -o %s(\S*)( |$)" % re.escape(output), l)
            and not l.rstrip().endswith((".o", ".cpp"))]
    link = [l for l in link if " -c " not in l]
    if len(link) != 1:
        problems.append("%d link lines for %s" % (len(link), output))
        continue
    shown.append("flags: link %s: %s" % (os.path.basename(output).rstrip("."),
                                          hardening_words(shlex.split(link[0]))))
    # "-Wl,-z,relro,-z,now" gives both.
    options = ",".join(w[4:] for w in shlex.split(link[0]) if w.startswith("-Wl,")).split(",")
    for option in ("relro", "now"):
        pairs = sum(1 for a, b in zip(options, options[1:]) if a == "-z" and b == option)
        pairs += count(options, "-z" + option)
        if pairs != 1:
            problems.append("%s: -z %s %d times on the link line" % (output, option, pairs))

print("\n".join(shown))
if problems:
    print("\n".join(problems))
    sys.exit(1)
print("hardening flags: _FORTIFY_SOURCE=%s kept, each hardening flag once, in %d compile lines "
      "and 2 link lines" % (level, len(hardened)))
