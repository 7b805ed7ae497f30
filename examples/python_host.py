#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints what GetPanoVersionInfo's queries answer, one "name: text" line
each, then a paste text, calling the library through ctypes:

    python3 python_host.py [QUERY...]   (by default the install path and Pano's version)

The traps, and how this host avoids them:
- The file name. The library is loaded by its SONAME, libGetPanoVersionInfo.so.1,
  which the runtime package installs; the bare libGetPanoVersionInfo.so is
  only a link that the -dev package adds.
- The return type. ctypes takes a function to return a C int unless told
  otherwise: a query would give a number, the text's 64-bit address cut to
  32 bits. Each query gets restype c_char_p, and ctypes copies the text into
  a bytes object at once, before the library's buffer can change.
- The encoding. The bytes are UTF-8 on Linux: they are decoded as such.
- PasteFunc writes into its second argument: it gets a buffer from
  create_string_buffer. A bytes object would be passed as its own storage,
  and the library would write into an object Python takes to be constant.
- Threads. ctypes lets go of the GIL for the call, so two Python threads may
  be inside one query at once, which the library does not allow (calls of
  different queries may run together): they get wrong answers, the empty
  text or a false "No Win.ini entry found" among them. Share no query
  between threads without a lock.

On Windows the same code works with the DLL, loaded by its full path and
decoded in the ANSI code page; WinDLL, for the __stdcall exports of the
32-bit DLL (on 64-bit Windows CDLL and WinDLL are the same):

    library = ctypes.WinDLL(os.path.join(folder, "GetPanoVersionInfo.dll"))
    text = query().decode("mbcs")
"""
import ctypes
import sys

library = ctypes.CDLL("libGetPanoVersionInfo.so.1")


def answer(name):
    """What the query of that name answers, as text."""
    if not name.startswith("TQGet"):  # only the queries take no argument
        raise AttributeError(name)
    query = getattr(library, name)  # AttributeError when there is none
    query.argtypes = []
    query.restype = ctypes.c_char_p
    # Failure is told in the text, as "No Win.ini entry found".
    return query().decode("utf-8", errors="replace")


def paste_text(name):
    """The call text PasteFunc writes for name; empty when it matches nothing."""
    paste = library.PasteFunc
    paste.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    paste.restype = ctypes.c_int
    output = ctypes.create_string_buffer(len(name) + 4)  # room for "name();"
    paste(name.encode("ascii"), output)
    return output.value.decode("ascii")


def main(names):
    status = 0
    for name in names or ["TQGetPanoInstallPath", "TQGetPanoFileVersion2"]:
        try:
            print(f"{name}: {answer(name)}")
        except AttributeError:
            print(f"python_host: {name} is not a query of the library", file=sys.stderr)
            status = 1
    print(f"paste text: {paste_text('tqgetpanofileversion2')}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
