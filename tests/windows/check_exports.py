#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks a built GetPanoVersionInfo.dll against its module definition.

Reads the DLL through `objdump -p` and `objdump -h` of the matching MinGW
binutils and checks: the export directory's module name and ordinal base,
exactly the definition's names at its ordinals (so no decorated,
extra or missing name), every export a code address (no forwarder, no data),
and imports only from DLLs that Windows never takes from a program's folder
(the runtimes are linked in, and version.dll is loaded at run time from the
system folder).

usage: check_exports.py OBJDUMP DLL DEF_FILE
DEF_FILE is the committed GetPanoVersionInfo.def, which a Linux test proves
equal to the export catalogue.
"""
import re
import subprocess
import sys

MODULE_NAME = "GetPanoVersionInfo.dll"
# DLLs the loader always takes from the system folder: ntdll and the
# KnownDLLs, which no file in a host's folder can stand in for. Anything else
# is either missing on a plain Windows (libgcc_s_*, libstdc++-*,
# libwinpthread-*) or, like version.dll, looked for in the host's folder
# first, where a planted copy would run inside the host.
KNOWN_DLLS = {"ntdll.dll", "kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def read_module_definition(path):
    """The LIBRARY name and the EXPORTS entries ("Name @ordinal") of a .def."""
    library = None
    names = {}
    in_exports = False
    with open(path, encoding="ascii") as lines:
        for line in lines:
            text = line.split(";", 1)[0].strip()
            if not text:
                continue
            m = re.match(r'LIBRARY\s+"?([^"\s]+)"?$', text)
            if m:
                library, in_exports = m.group(1), False
                continue
            if text == "EXPORTS":
                in_exports = True
                continue
            m = re.match(r"(\w+)\s+@(\d+)$", text)
            if not in_exports or not m:
                raise ValueError(f"{path}: unexpected line {line.rstrip()!r}")
            names[m.group(1)] = int(m.group(2))
    return library, names


def image_base(text):
    return int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", text, re.M).group(1), 16)


def parse_sections(text, base):
    """Each section's name, start RVA, end RVA and whether it holds code."""
    sections = []
    lines = text.splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s", line)
        if m and i + 1 < len(lines):
            size, vma = int(m.group(2), 16), int(m.group(3), 16)
            flags = lines[i + 1]
            sections.append((m.group(1), vma - base, vma - base + size,
                             "CODE" in flags))
    return sections


def parse_exports(text):
    """Module name, ordinal base, address table entries and name table."""
    name = re.search(r"^Name\s+[0-9a-fA-F]+\s+(\S+)", text, re.M)
    base = re.search(r"^Ordinal Base\s+(\d+)", text, re.M)
    addresses = {}
    for m in re.finditer(r"^\s+\[\s*(\d+)\] \+base\[\s*(\d+)\]\s+([0-9a-f]+)\s+(\w+) RVA",
                         text, re.M):
        addresses[int(m.group(2))] = (int(m.group(3), 16), m.group(4))
    names = {}
    table = text.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) == 2:
        for line in table[1].splitlines()[1:]:
            m = re.match(r"\s+\[\s*(\d+)\] (\S+)$", line)
            if not m:
                break
            names[m.group(2)] = int(m.group(1))
    return (name.group(1) if name else None, int(base.group(1)) if base else None,
            addresses, names)


def stdcall_problems(objdump, dll, sections, addresses, found):
    """On x86, PasteFunc (8 bytes of arguments) must pop them itself: every
    return in it is `ret $0x8`, as __stdcall compiles it."""
    start = addresses[found["PasteFunc"]][0]
    later = [rva for rva, _ in addresses.values() if rva > start]
    code_end = next(s[2] for s in sections if s[1] <= start < s[2])
    end = min(later + [code_end, start + 0x400])
    base = image_base(run(objdump, "-p", dll))
    listing = run(objdump, "-d", f"--start-address={base + start:#x}",
                  f"--stop-address={base + end:#x}", dll)
    # Only up to the next symbol: other functions may lie in between.
    bodies = re.split(r"^[0-9a-f]+ <[^>]*>:$", listing, flags=re.M)
    body = bodies[1] if len(bodies) > 1 else listing
    returns = re.findall(r"\bret[lw]?\b(.*)$", body, re.M)
    if not returns:
        return ["PasteFunc: no return found in its code"]
    wrong = [r.strip() for r in returns if r.strip() != "$0x8"]
    return [f"PasteFunc returns with `ret {w}`, not `ret $0x8`" for w in wrong]


def main():
    objdump, dll, def_file = sys.argv[1:4]
    library, expected = read_module_definition(def_file)
    private = run(objdump, "-p", dll)
    sections = parse_sections(run(objdump, "-h", dll), image_base(private))
    module, base, addresses, names = parse_exports(private)
    imports = sorted(set(re.findall(r"^\s+DLL Name: (\S+)", private, re.M)))

    failures = []
    if library != MODULE_NAME:
        failures.append(f"{def_file} names the library {library!r}, not {MODULE_NAME!r}")
    if not expected:
        failures.append(f"{def_file} lists no exports")
    if module != MODULE_NAME:
        failures.append(f"export directory names {module!r}, not {MODULE_NAME!r}")
    if base != 1:
        failures.append(f"ordinal base {base}, not 1")
    # objdump prints the name table's ordinals without the base.
    found = {name: index + (base or 0) for name, index in names.items()}
    for name in sorted(set(expected) | set(found)):
        if name not in found:
            failures.append(f"missing export {name} @{expected[name]}")
        elif name not in expected:
            failures.append(f"extra export {name} @{found[name]}")
        elif found[name] != expected[name]:
            failures.append(f"{name} at ordinal {found[name]}, not {expected[name]}")
    if sorted(addresses) != sorted(expected.values()):
        failures.append(f"address table holds ordinals {sorted(addresses)}")
    for ordinal, (rva, kind) in sorted(addresses.items()):
        if kind != "Export":
            failures.append(f"ordinal {ordinal} is a {kind.lower()}")
            continue
        section = next((s for s in sections if s[1] <= rva < s[2]), None)
        if section is None or not section[3]:
            where = section[0] if section else "no section"
            failures.append(f"ordinal {ordinal} points into {where}, not code")
    if "file format pei-i386" in private and "PasteFunc" in found and not failures:
        failures += stdcall_problems(objdump, dll, sections, addresses, found)
    for dll_name in imports:
        if dll_name.lower() not in KNOWN_DLLS:
            failures.append(f"imports {dll_name}, which a host's folder can stand in for")

    print(f"{dll}: {len(found)} exports, imports {', '.join(imports)}")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("export table matches the module definition")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
