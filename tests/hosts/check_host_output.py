# SPDX-License-Identifier: MIT
"""Checks what a host example wrote against what panoinfo, the project's own
host, answers of the same install through the same library.

usage:
  check_host_output.py OUTPUT ENCODING ANSWERS [--names NAME...] [--paste] [--line LINE...]

OUTPUT is what the host printed or logged: lines "NAME: text" (a log's time
stamp may stand before NAME) and "paste text: text". ENCODING is 8-bit when
the host writes the library's bytes as they are, compared byte for byte, or
utf-16 (with its byte-order mark), compared as text with UTF-8 answers.
ANSWERS is the output of panoinfo --json --all, whose answers the installer
stage checks against what the programs hold: each answer's exact bytes are
its result_hex where given, else its result in UTF-8.

Every query answered must be right, and every NAME (every query in ANSWERS
when --names is not given) must be answered; a paste text must be
"tqgetpanofileversion2();", the call text every host asks for, and with
--paste there must be one; each LINE must be in the output as it stands.
"""
import argparse
import os
import re
import sys

# panoinfo's --json, read as the installer stage reads it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "installer"))
import check_answers

PASTE_TEXT = b"tqgetpanofileversion2();"
ANSWER = re.compile(rb"(?:^|\s)(TQGet[A-Za-z0-9]+|paste text): (.*)$")


def read_lines(path, encoding):
    """The output's lines as bytes; UTF-16 becomes UTF-8."""
    data = open(path, "rb").read()
    if encoding == "utf-16":
        data = data.decode("utf-16").encode("utf-8")
    return data.replace(b"\r\n", b"\n").split(b"\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("encoding", choices=["8-bit", "utf-16"])
    parser.add_argument("answers")
    parser.add_argument("--names", nargs="+")
    parser.add_argument("--paste", action="store_true")
    parser.add_argument("--line", nargs="+", default=[])
    args = parser.parse_args()

    lines = read_lines(args.output, args.encoding)
    answers = {name: text for name, (text, _, _) in check_answers.answers(args.answers).items()}
    problems = []
    answered = set()
    for line in lines:
        match = ANSWER.search(line)
        if not match:
            continue
        label, text = match.group(1).decode("ascii"), match.group(2)
        right = PASTE_TEXT if label == "paste text" else answers.get(label)
        if right is None:
            problems.append(f"{label} is no query")
            continue
        if text != right:
            problems.append(f"{label}: {text!r}, expected {right!r}")
        answered.add(label)
    wanted = set(args.names or answers)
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
        print(f"ok: {output}: {queries} answered as panoinfo answers{paste}")
    return 1 if problems else 0


sys.exit(main())
