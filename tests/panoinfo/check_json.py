# SPDX-License-Identifier: MIT
"""Checks panoinfo's JSON against the bytes the library really returned.

usage: check_json.py OUTPUT.json EXPECTED.tsv
EXPECTED.tsv holds "ordinal<TAB>hex bytes" lines. Every result must decode
to those bytes read as UTF-8 where they are well-formed and as Latin-1 where
they are not, and carry "result_hex" exactly when they are not UTF-8.
"""
import codecs
import json
import sys


def latin1_for_invalid(error):
    bad = error.object[error.start:error.end]
    return "".join(chr(b) for b in bad), error.end


codecs.register_error("panoinfo-latin1", latin1_for_invalid)


def status_of(raw):
    if raw == b"":
        return "empty"
    if raw == b"No Win.ini entry found":
        return "no-entry"
    return "ok"


def main():
    with open(sys.argv[1], encoding="utf-8") as handle:
        document = json.load(handle)  # strict: rejects invalid JSON
    expected = {}
    with open(sys.argv[2], encoding="ascii") as handle:
        for line in handle:
            ordinal, hex_bytes = line.rstrip("\n").split("\t")
            expected[int(ordinal)] = bytes.fromhex(hex_bytes)
    queries = document["queries"]
    assert [q["ordinal"] for q in queries] == sorted(expected), "ordinals"
    for query in queries:
        raw = expected[query["ordinal"]]
        try:
            raw.decode("utf-8")
            valid = True
        except UnicodeDecodeError:
            valid = False
        want = raw.decode("utf-8", errors="panoinfo-latin1")
        assert query["result"] == want, (query, want)
        assert query["status"] == status_of(raw), query
        assert ("result_hex" in query) == (not valid), query
        if not valid:
            assert bytes.fromhex(query["result_hex"]) == raw, query
    print("checked", len(queries))


main()
