# SPDX-License-Identifier: MIT
"""Checks what the installer test's runs answered.

usage:
  check_answers.py win-ini WIN_INI EXPECTED CODEC
      the bytes the installer left in win.ini: no byte-order mark, CRLF line
      ends, the install section's two values in the ANSI code page
  check_answers.py installed EXPECTED CODEC PROBE LINUX WINDOWS...
      every query after the install: each panoinfo.exe's --json in the ANSI
      code page, cut to the bytes Windows cuts it to at the last whole
      character; the Linux panoinfo's --json the same characters in UTF-8;
      and the Linux answers from Win.ini equal to what Windows' own
      GetProfileStringW read (PROBE)
  check_answers.py removed CAUSE LINUX WINDOWS...
      every query after the uninstall (--json --explain): the fixed failure
      text, and the cause the explanation names
EXPECTED is installer_payload's expected.tsv; CODEC the Python name of the
ANSI code page the Windows programs ran in (cp1252, cp1251, cp932); LINUX
and WINDOWS are JSON files.
"""
import json
import sys

NO_ENTRY = "No Win.ini entry found"


def read_expected(path, codec):
    """name -> (the answer in UTF-8, in the code page), each cut as Windows
    cuts it: whole characters while their bytes in the code page fit the
    limit. A character the code page lacks is a fault of the payload."""
    expected = {}
    with open(path, encoding="ascii") as lines:
        for line in lines:
            name, utf8, limit = line.rstrip("\n").split("\t")
            text = "" if utf8 == "-" else bytes.fromhex(utf8).decode("utf-8")
            kept, ansi = "", b""
            for character in text:
                encoded = character.encode(codec)
                if len(ansi) + len(encoded) > int(limit):
                    break
                kept += character
                ansi += encoded
            expected[name] = (kept.encode("utf-8"), ansi)
    return expected


def answers(path):
    """name -> (the answer's bytes, whether result_hex came with it, the query)"""
    with open(path, "rb") as stream:
        queries = json.loads(stream.read().replace(b"\r\n", b"\n"))["queries"]
    out = {}
    for query in queries:
        hexed = query.get("result_hex")
        text = bytes.fromhex(hexed) if hexed is not None else query["result"].encode("utf-8")
        out[query["name"]] = (text, hexed is not None, query)
    return out


def check_win_ini(win_ini, expected_path, codec):
    problems = []
    data = open(win_ini, "rb").read()
    expected = read_expected(expected_path, codec)
    if data[:3] == b"\xef\xbb\xbf" or data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        problems.append("win.ini begins with a byte-order mark")
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
        problems.append("a line of win.ini does not end in CRLF")
    if not data.endswith(b"\r\n"):
        problems.append("the last line of win.ini has no CRLF")
    lines = data.split(b"\r\n")
    wanted = [
        b"[Quorvel Install]",
        b"InstallDirectory=" + expected["TQGetPanoInstallPath"][1],
        b"PNInfoString=" + expected["TQGetPanoSpecialBuild"][1],
    ]
    for line in wanted:
        if line not in lines:
            problems.append(f"win.ini lacks the line {line!r}")
    section = data[data.find(b"[Quorvel Install]"):]
    print("win.ini's install section as the installer wrote it:")
    for line in section.split(b"\r\n"):
        if line:
            print("  " + " ".join(f"{b:02x}" for b in line))
    return problems


def check_installed(expected_path, codec, probe_path, linux_path, windows_paths):
    problems = []
    expected = read_expected(expected_path, codec)
    probe = {}
    with open(probe_path, "rb") as lines:
        for line in lines.read().decode("ascii").splitlines():
            key, value = line.split(" ")
            probe[key] = None if value == "missing" else bytes.fromhex(value.replace("-", ""))
    runs = [("Linux", linux_path, 0)] + [(f"Windows {p}", p, 1) for p in windows_paths]
    for label, path, form in runs:
        got = answers(path)
        for name, texts in expected.items():
            if name not in got:
                problems.append(f"{label}: {name} not asked")
                continue
            text, hexed, _ = got[name]
            if text != texts[form]:
                problems.append(f"{label}: {name}: {text!r}, expected {texts[form]!r}")
            if form == 0 and hexed:
                problems.append(f"{label}: {name}: result_hex given for a UTF-8 answer")
        if form == 0:
            # Win.ini's own texts: the install path and the fallback.
            for name, key in (("TQGetPanoInstallPath", "InstallDirectory"),
                              ("TQGetPanoSpecialBuild", "PNInfoString")):
                if name in got and got[name][0] != probe.get(key):
                    problems.append(f"{label}: {name}: {got[name][0]!r}, Windows read "
                                    f"{probe.get(key)!r}")
    return problems


def check_removed(cause, linux_path, windows_paths):
    problems = []
    for label, path in [("Linux", linux_path)] + [(f"Windows {p}", p) for p in windows_paths]:
        got = answers(path)
        if len(got) != 24:
            problems.append(f"{label}: {len(got)} queries answered, not all 24")
        for name, (text, _, query) in got.items():
            if text != NO_ENTRY.encode():
                problems.append(f"{label}: {name}: {text!r}, expected {NO_ENTRY!r}")
            seen = query.get("explain", {}).get("cause")
            if seen != cause:
                problems.append(f"{label}: {name}: cause {seen}, expected {cause}")
    return problems


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "win-ini":
        problems = check_win_ini(*args)
    elif mode == "installed":
        problems = check_installed(args[0], args[1], args[2], args[3], args[4:])
    elif mode == "removed":
        problems = check_removed(args[0], args[1], args[2:])
    else:
        print(__doc__)
        return 2
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
