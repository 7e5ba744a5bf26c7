#!/usr/bin/env python3
"""What a Windows user downloads, checked without running it: the zip unpacks into one folder
holding the two programs exactly as built, the read-me and the licence, both readable by Notepad
on any Windows; the installer is a program for the same processor that asks for no
administrator rights.

Usage: package_test.py PACKAGES_DIR FILE_STEM OBJDUMP EDITOR_EXE SAVE_EXE LICENSE VERSION
  (FILE_STEM: tolvane95-edit-VERSION-windows, or ...-windows-x64; the installer is
  FILE_STEM-setup.exe)
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def machine(objdump, exe):
    headers = subprocess.run([objdump, "-f", str(exe)], check=True, capture_output=True,
                             text=True).stdout
    found = re.search(r"file format (pei-\S+)", headers)
    return found.group(1) if found else None


def notepad_text(data, what):
    """UTF-8 with a byte order mark, every line ended by CR LF; the text without the mark."""
    check(data.startswith(b"\xef\xbb\xbf"), f"{what}: no UTF-8 byte order mark")
    check(b"\n" not in data.replace(b"\r\n", b""), f"{what}: a line not ended by CR LF")
    return data.removeprefix(b"\xef\xbb\xbf").decode("utf-8")


def main():
    packages, stem, objdump, editor, save, license_file, version = sys.argv[1:8]
    packages = Path(packages)
    built = {"tolvane95-edit.exe": Path(editor).read_bytes(),
             "tolvane95-save.exe": Path(save).read_bytes()}

    with zipfile.ZipFile(packages / f"{stem}.zip") as archive:
        names = sorted(archive.namelist())
        expected = sorted(f"{stem}/{name}" for name in
                          ["tolvane95-edit.exe", "tolvane95-save.exe", "README.txt", "LICENSE.txt"])
        check(names == expected, f"zip holds {names}, not {expected}")
        for name, data in built.items():
            if f"{stem}/{name}" in names:
                check(archive.read(f"{stem}/{name}") == data, f"zip: {name} is not the one built")
        if f"{stem}/README.txt" in names:
            readme = notepad_text(archive.read(f"{stem}/README.txt"), "README.txt")
            for part in ["[日本語]", "[English]", version, "tolvane95-save.exe --help",
                         r"%LOCALAPPDATA%\Programs\tolvane95-edit"]:
                check(part in readme, f"README.txt does not say {part!r}")
        if f"{stem}/LICENSE.txt" in names:
            data = archive.read(f"{stem}/LICENSE.txt")
            check(b"\n" not in data.replace(b"\r\n", b""), "LICENSE.txt: a line not ended by CR LF")
            check(data.replace(b"\r\n", b"\n") == Path(license_file).read_bytes(),
                  "LICENSE.txt is not the project's LICENSE")

    installer = packages / f"{stem}-setup.exe"
    check(installer.is_file(), f"no installer {installer.name}")
    if installer.is_file():
        editor_machine = machine(objdump, editor)
        check(machine(objdump, installer) == editor_machine,
              f"installer for {machine(objdump, installer)}, programs for {editor_machine}")
        manifest = subprocess.run(["wrestool", "--extract", "--raw", "--type=24", str(installer)],
                                  check=True, capture_output=True).stdout
        levels = [e.get("level") for e in ET.fromstring(manifest).iter()
                  if e.tag.endswith("requestedExecutionLevel")]
        check(levels == ["asInvoker"], f"installer asks for {levels}, not the user's own rights")

    for failure in failures:
        print(f"{stem}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
