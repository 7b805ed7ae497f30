# SPDX-License-Identifier: MIT
"""Checks panoinfo.exe's JSON against the Linux panoinfo's for one install.

usage: compare_json.py LINUX.json WINDOWS.json
The DLL answers in the ANSI code page (1252): each Windows result, as bytes
(result_hex where the text is not UTF-8), must read in code page 1252 as the
Linux result. The library member must name the DLL beside panoinfo.exe.
"""
import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as linux_file:
        linux = json.load(linux_file)
    with open(sys.argv[2], "rb") as windows_file:
        windows = json.loads(windows_file.read().decode("utf-8"))
    problems = []
    if not windows["library"].endswith("\\GetPanoVersionInfo.dll"):
        problems.append("library is " + windows["library"])
    expected = {q["ordinal"]: q for q in linux["queries"]}
    answered = {q["ordinal"]: q for q in windows["queries"]}
    if sorted(expected) != sorted(answered):
        problems.append("ordinals differ: %s / %s" % (sorted(expected), sorted(answered)))
    for ordinal, query in answered.items():
        want = expected.get(ordinal)
        if want is None:
            continue
        if "result_hex" in query:
            raw = bytes.fromhex(query["result_hex"])
        else:
            raw = query["result"].encode("utf-8")
        text = raw.decode("cp1252")
        if (query["name"], text, query["status"]) != (want["name"], want["result"], want["status"]):
            problems.append("#%d: %r %r, expected %r" % (ordinal, query["name"], text, want["result"]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
