"""Checks what a host example wrote against the answers the test programs hold.

usage:
  check_host_output.py OUTPUT ENCODING EXPECTED [--names NAME...] [--paste] [--line LINE...]

OUTPUT is what the host printed or logged: lines "NAME: text" (a log's time
stamp may stand before NAME) and "paste text: text". ENCODING is how it is
written: utf-8 or windows-1252, compared byte for byte with that column of
EXPECTED, or utf-16 (with its byte-order mark), compared as text with the
UTF-8 column. EXPECTED is installer_payload's
expected.tsv, or "none" when nothing is installed: every answer is then "No
Win.ini entry found".

Every query answered must be right, and every NAME (all 24 queries when
--names is not given) must be answered; a paste text must be
"tqgetpanofileversion2();", the call text every host asks for, and with
--paste there must be one; each LINE must be in the output as it stands.
"""
import argparse
import os
import re
import sys

NO_ENTRY = "No Win.ini entry found"
PASTE_TEXT = b"tqgetpanofileversion2();"
ANSWER = re.compile(rb"(?:^|\s)(TQGet[A-Za-z0-9]+|paste text): (.*)$")


def read_expected(path, column):
    """name -> expected bytes, from the column of expected.tsv (1 UTF-8, 2 Windows-1252)."""
    expected = {}
    with open(path, encoding="ascii") as rows:
        for row in rows:
            fields = row.rstrip("\n").split("\t")
            expected[fields[0]] = b"" if fields[column] == "-" else bytes.fromhex(fields[column])
    return expected


def read_lines(path, encoding):
    """The output's lines as bytes in the encoding compared: UTF-16 becomes UTF-8."""
    data = open(path, "rb").read()
    if encoding == "utf-16":
        data = data.decode("utf-16").encode("utf-8")
    return data.replace(b"\r\n", b"\n").split(b"\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("encoding", choices=["utf-8", "windows-1252", "utf-16"])
    parser.add_argument("expected")
    parser.add_argument("--names", nargs="+")
    parser.add_argument("--paste", action="store_true")
    parser.add_argument("--line", nargs="+", default=[])
    args = parser.parse_args()

    lines = read_lines(args.output, args.encoding)
    if args.expected == "none":
        expected = None
    else:
        expected = read_expected(args.expected, 2 if args.encoding == "windows-1252" else 1)
    wanted = set(args.names) if args.names else None
    problems = []
    answered = set()
    for line in lines:
        match = ANSWER.search(line)
        if not match:
            continue
        label, text = match.group(1).decode("ascii"), match.group(2)
        if label == "paste text":
            right = PASTE_TEXT
        elif expected is None:
            right = NO_ENTRY.encode("ascii")
        elif label in expected:
            right = expected[label]
        else:
            problems.append(f"{label} is no query")
            continue
        if text != right:
            problems.append(f"{label}: {text!r}, expected {right!r}")
        answered.add(label)
    if wanted is None:
        wanted = set(expected) if expected is not None else set()
    if args.paste:
        wanted.add("paste text")
    for name in sorted(wanted - answered):
        problems.append(f"no {name}" if name == "paste text" else f"{name} not answered")
    for line in args.line:
        if line.encode("utf-8") not in lines:
            problems.append(f"no line {line!r}")

    output = os.path.basename(args.output)
    for problem in problems:
        print(f"FAIL: {output}: {problem}")
    if not problems:
        count = len(answered - {"paste text"})
        queries = "1 query" if count == 1 else f"{count} queries"
        paste = ", and the paste text" if "paste text" in answered else ""
        print(f"ok: {output}: {queries} answered as the programs hold them{paste}")
    return 1 if problems else 0


sys.exit(main())
