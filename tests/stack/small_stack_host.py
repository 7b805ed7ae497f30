# SPDX-License-Identifier: MIT
"""A Python host with the smallest stack Python gives a thread.

threading.stack_size(32768) is Python's smallest; on that thread, every query
of the library (loaded with ctypes, as a Python host loads it) answers what
it answers on the main thread, and PasteFunc writes its call text. Taking
more stack than the thread has is a crash, which ends this program.

    small_stack_host.py LIBRARY MODULE_DEFINITION
"""
import ctypes
import re
import sys
import threading


def query_names(definition):
    with open(definition, encoding="ascii") as lines:
        return [m.group(1) for m in (re.match(r"\s+(TQGet\w+) @\d+", l) for l in lines) if m]


def main():
    library = ctypes.CDLL(sys.argv[1])
    names = query_names(sys.argv[2])
    queries = {}
    for name in names:
        query = getattr(library, name)
        query.restype = ctypes.c_char_p
        query.argtypes = []
        queries[name] = query
    paste = library.PasteFunc
    paste.restype = ctypes.c_int
    paste.argtypes = [ctypes.c_char_p, ctypes.c_char_p]

    expected = {name: query() for name, query in queries.items()}
    answers = {}
    pasted = ctypes.create_string_buffer(64)

    def run():
        for name, query in queries.items():
            answers[name] = query()
        paste(b"TQGetPanoComments", pasted)

    threading.stack_size(32768)
    thread = threading.Thread(target=run)
    thread.start()
    thread.join()

    failures = [f"{name}: {answers.get(name)!r}, on the main thread {expected[name]!r}"
                for name in names if answers.get(name) != expected[name]]
    if pasted.value != b"TQGetPanoComments();":
        failures.append(f"PasteFunc wrote {pasted.value!r}")
    if len(names) != 24 or expected["TQGetPanoInstallPath"] == b"No Win.ini entry found":
        failures.append(f"{len(names)} queries, install path {expected['TQGetPanoInstallPath']!r}")
    for failure in failures:
        print(failure)
    print(f"{len(names)} queries and PasteFunc on a thread of 32768 bytes: "
          f"{'all answered' if not failures else f'{len(failures)} wrong'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
