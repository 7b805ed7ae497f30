#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The debug files of a Windows zip: each of the given PE files holds no
debug information and no symbol table, only a .gnu_debuglink naming FILE.debug
beside it with that file's CRC-32; and the DLL's debug file turns the address
of an export, as the DLL is loaded at its preferred base, into the export's
function, source file and line, as a crash report's address would be.
  check_debug_files.py TRIPLE DLL EXPORT_NAME SOURCE_FILE [PE_FILE...]"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

triple, dll, export, source = sys.argv[1:5]
files = [dll] + sys.argv[5:]
problems = []


def tool(name, *arguments):
    return subprocess.run(["%s-%s" % (triple, name)] + list(arguments), check=True,
                          capture_output=True, text=True).stdout


for path in files:
    what = os.path.basename(path)
    sections = tool("objdump", "-h", path)
    if re.search(r" \.debug_", sections):
        problems.append("%s holds debug information" % what)
    if re.search(r"^\[ *\d", tool("objdump", "-t", path), re.M):
        problems.append("%s holds a symbol table" % what)
    with tempfile.TemporaryDirectory() as work:
        dumped = os.path.join(work, "link")
        try:
            tool("objcopy", "--dump-section", ".gnu_debuglink=" + dumped, path,
                 os.path.join(work, "copy"))
            data = open(dumped, "rb").read()
        except (subprocess.CalledProcessError, OSError):
            problems.append("%s has no .gnu_debuglink" % what)
            continue
    name = data[:data.index(b"\0")].decode()
    (crc,) = struct.unpack("<I", data[-4:])
    debug = os.path.join(os.path.dirname(path), name)
    if name != what + ".debug":
        problems.append("%s links %s" % (what, name))
    elif not os.path.exists(debug):
        problems.append("%s links %s, which is not beside it" % (what, name))
    elif zlib.crc32(open(debug, "rb").read()) != crc:
        problems.append("%s links %s with another checksum" % (what, name))
    else:
        print("%s links %s (CRC-32 %08x)" % (what, name, crc))

# The export's address: ImageBase plus its RVA, found by name through the
# ordinal the name table gives it.
headers = tool("objdump", "-p", dll)
base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
ordinal_base = int(re.search(r"Ordinal Base (\d+)", headers).group(1))
index = int(re.search(r"\[\s*(\d+)\] %s$" % re.escape(export), headers, re.M).group(1))
rva = int(re.search(r"\+base\[\s*%d\] ([0-9a-fA-F]+) Export RVA" % (index + ordinal_base),
                    headers).group(1), 16)
address = "0x%x" % (base + rva)
function, line = tool("addr2line", "-f", "-e", dll + ".debug", address).split("\n")[:2]
# On x86 the name is the __stdcall one, with the bytes of its arguments.
if not re.fullmatch(re.escape(export) + r"(@\d+)?", function) or not re.search(re.escape(source) + r":\d+", line):
    problems.append("the debug file places %s (%s) at %s %s" % (address, export, function, line))
else:
    print("the debug file places %s in %s, %s" % (address, function, line))

if problems:
    print("\n".join(problems))
    sys.exit(1)
