# SPDX-License-Identifier: MIT
"""Checks the explanation of the one query in panoinfo's JSON on stdin.

usage: check_explain.py CAUSE ERROR NEAR_MISS
ERROR and NEAR_MISS are as JSON writes them: a number or null, a table
name or null. The explained run must answer what the library answered.
"""
import json
import sys


def main():
    cause, error, near = sys.argv[1:4]
    query = json.load(sys.stdin)["queries"][0]
    explain = query["explain"]
    seen = {
        "cause": explain["cause"],
        "error": "null" if explain["error"] is None else str(explain["error"]),
        "near_miss": "null" if explain["near_miss"] is None else explain["near_miss"],
    }
    wanted = {"cause": cause, "error": error, "near_miss": near}
    problems = [f"{k}: expected {wanted[k]}, got {seen[k]}" for k in wanted if wanted[k] != seen[k]]
    if explain["explained_result"] != query["result"]:
        problems.append(f"explained {explain['explained_result']!r}, library {query['result']!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


sys.exit(main())
