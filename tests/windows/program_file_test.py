#!/usr/bin/env python3
"""What Windows reads from a built .exe before running it: the DLLs it needs, its manifest, its
version and its icon. A malformed manifest alone makes Windows refuse to start the program.

Usage: program_file_test.py OBJDUMP EXE VERSION   (VERSION as the project has it, e.g. 0.5)
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# Windows' own DLLs; anything else would have to be shipped beside the program.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll",
    "version.dll", "ws2_32.dll", "bcrypt.dll", "dwmapi.dll", "imm32.dll", "winmm.dll",
}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def resource(exe, kind):
    return subprocess.run(["wrestool", "--extract", "--raw", f"--type={kind}", exe],
                          check=True, capture_output=True).stdout


def main():
    objdump, exe, version = sys.argv[1:4]
    headers = subprocess.run([objdump, "-p", "-f", exe], check=True, capture_output=True,
                             text=True).stdout
    # The manifest must name the processor the code is for, or Windows refuses to start it.
    machine = re.search(r"file format (pei-\S+)", headers)
    expected_architecture = {"pei-i386": "x86", "pei-x86-64": "amd64"}.get(
        machine.group(1) if machine else "")
    check(expected_architecture is not None, f"not a Windows program for x86 or x64: {machine}")
    dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
    check(dlls and dlls <= SYSTEM_DLLS, f"imports DLLs that are not Windows' own: {sorted(dlls - SYSTEM_DLLS)}")

    manifest = resource(exe, 24)
    try:
        root = ET.fromstring(manifest)
    except ET.ParseError as error:
        check(False, f"the manifest is no XML document: {error}")
        root = ET.Element("none")
    names = {"asm1": "urn:schemas-microsoft-com:asm.v1", "asm3": "urn:schemas-microsoft-com:asm.v3",
             "compat": "urn:schemas-microsoft-com:compatibility.v1",
             "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
             "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
    identity = root.find("asm1:assemblyIdentity", names)
    check(identity is not None and identity.get("processorArchitecture") == expected_architecture,
          f"manifest for {identity.get('processorArchitecture') if identity is not None else None},"
          f" code for {expected_architecture}")
    controls = [a.attrib for a in root.iterfind(".//asm1:dependentAssembly/asm1:assemblyIdentity", names)]
    check(any(a.get("name") == "Microsoft.Windows.Common-Controls" and a.get("version") == "6.0.0.0"
              for a in controls), "no dependency on common controls 6")
    oses = {os.get("Id") for os in root.iterfind(".//compat:supportedOS", names)}
    check(oses == SUPPORTED_OS, f"supportedOS entries {sorted(oses)}")
    awareness = root.findtext(".//asm3:windowsSettings/ws2016:dpiAwareness", "", names)
    check([a.strip() for a in awareness.split(",")] == ["PerMonitorV2", "PerMonitor"],
          f"dpiAwareness {awareness!r}")
    check(root.findtext(".//asm3:windowsSettings/ws2005:dpiAware", "", names).lower() == "true/pm",
          "no dpiAware fallback")
    levels = [e.get("level") for e in root.iterfind(".//asm3:requestedExecutionLevel", names)]
    check(levels == ["asInvoker"], f"execution level {levels}")

    info = resource(exe, 16).decode("utf-16-le", "replace")
    parts = (version.split(".") + ["0"] * 4)[:4]
    check("FileVersion\0\0" + ".".join(parts) in info, "no FileVersion " + ".".join(parts))
    check("ProductName\0\0Tolvane for Windows95 エディタ\0" in info, "no ProductName")
    check(re.search(r"FileDescription\0\0[^\0]+", info) is not None, "no FileDescription")

    icons = subprocess.run(["wrestool", "--list", "--type=3", exe], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    check(len(icons) >= 8, f"{len(icons)} icon images, not one for each size up to 256")

    for failure in failures:
        print(f"{exe}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
