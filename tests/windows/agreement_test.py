#!/usr/bin/env python3
"""The Linux tolvane95-save and tolvane95-save.exe under Wine, given the same files and the same
command, print the same standard output and error, end with the same exit code and leave the
same bytes in every file.

Each case runs twice in a fresh folder of its own holding the same files: on Linux in WORK, on
Windows in the Wine prefix's drive C (C:\\agreement\\<case>), as a save folder on Windows would
be. The folder's own spelling in the output ("/.../Flag01" or "C:\\agreement\\...\\Flag01",
JSON-escaped or not) is the one difference allowed.

Usage: agreement_test.py LINUX_PROGRAM WINE_RUN WINDOWS_PROGRAM SAMPLES WORK
(the Wine prefix is the one WINE_RUN runs in: `WINE_RUN --prefix`)
"""
import difflib
import os
import shutil
import subprocess
import sys
from pathlib import Path

FLAG01 = "Flag01"
FLAG08 = "Flag08"
FULL = "/dev/full"


def samples_with(samples, extra):
    """The two sample files, and files made from them by `extra(files)`."""
    def make():
        files = {FLAG01: (samples / FLAG01).read_bytes(), FLAG08: (samples / FLAG08).read_bytes()}
        files.update(extra(files))
        return files
    return make


def other_save(files):
    """A second save, with some values and bytes changed and one byte more."""
    save = bytearray(files[FLAG01])
    save[4252:4254] = (5).to_bytes(2, "little")  # money, in hundreds
    save[4682:4684] = (300).to_bytes(2, "little")  # the second heroine, above what is shown
    save[418] = 7  # the third item
    save[0x40] ^= 0x5A  # a byte no field reads
    return bytes(save) + b"\x07"


def cases(samples):
    plain = samples_with(samples, lambda files: {})
    two_saves = samples_with(samples, lambda files: {"Flag02": other_save(files)})
    copy = samples_with(samples, lambda files: {"Flag02": files[FLAG01]})
    damaged = samples_with(samples, lambda files: {
        "Short": files[FLAG01][:300], "Empty": b"", "Tiny": b"flagini"})
    japanese = samples_with(samples, lambda files: {
        "セーブ/Flag01": files[FLAG01],
        # U+301C exists in code page 932 only as U+FF5E: the look-alike must never be reached.
        "w\u301cd/Flag01": files[FLAG01], "w\uff5ed/Flag01": other_save(files)})
    return [
        ("show", plain, ["show", FLAG01]),
        ("show-json", plain, ["show", FLAG01, "--json"]),
        ("show-flag-file", plain, ["show", FLAG08, "--json"]),
        ("show-missing", plain, ["show", "Flag03"]),
        ("show-short", damaged, ["show", "Short", "--json"]),
        ("show-empty", damaged, ["show", "Empty"]),
        ("show-tiny", damaged, ["show", "Tiny", "--json"]),
        ("set-output", copy, ["set", FLAG01, "money=999900", "name=ユウキ", "month=2", "day=29",
                              "item3=5", "ミルネ=255", "hour=25", "minute=57", "heroine2=300",
                              "--output", "Flag02"]),
        ("set-in-place", plain, ["set", FLAG01, "month=13", "day=0", "money=250", "古い鍵=9"]),
        ("set-name-not-cp932", plain, ["set", FLAG01, "name=\U0001f600"]),
        ("set-name-too-long", plain, ["set", FLAG01, "name=" + "ア" * 9]),
        ("set-unknown-field", plain, ["set", FLAG01, "luck=3"]),
        ("set-over-flag-file", plain, ["set", FLAG01, "money=100", "--output", FLAG08]),
        ("set-output-missing", plain, ["set", FLAG01, "money=100", "--output", "Flag05"]),
        ("flags-on", plain, ["flags", FLAG08, "on"]),
        ("flags-off", plain, ["flags", FLAG08, "off"]),
        ("flags-on-a-save", plain, ["flags", FLAG01, "on"]),
        ("diff", two_saves, ["diff", FLAG01, "Flag02"]),
        ("diff-json", two_saves, ["diff", FLAG01, "Flag02", "--json"]),
        ("diff-same", copy, ["diff", FLAG01, "Flag02"]),
        ("diff-missing", plain, ["diff", FLAG01, "Flag04"]),
        ("japanese-folder", japanese, ["show", "セーブ/Flag01", "--json"]),
        ("japanese-folder-set", japanese, ["set", "セーブ/Flag01", "money=500"]),
        ("folder-cp932-cannot-hold", japanese, ["show", "w\u301cd/Flag01"]),
        ("set-into-folder-cp932-cannot-hold", japanese, ["set", FLAG01, "money=500", "--output",
                                                         "w\u301cd/Flag01"]),
        ("usage", plain, ["frobnicate"]),
        ("help", plain, ["--help"]),
        # Standard output on a full disk: the command's work is done or not, and the code says so.
        ("show-output-full", plain, ["show", FLAG01, "--json"], FULL),
        ("set-output-full", plain, ["set", FLAG01, "money=500"], FULL),
    ]


def lay_out(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, data in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


def contents(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def run(command, folder, env, stdout_to=None):
    with open(stdout_to or os.devnull, "wb") as sink:
        done = subprocess.run(command, cwd=folder, env=env, stdout=sink if stdout_to else subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)
    out = done.stdout.decode("utf-8", "replace") if done.stdout is not None else ""
    return done.returncode, out, done.stderr.decode("utf-8", "replace")


def spelled(text, folder_forms):
    """`text` with each spelling of the case's folder (and its files) as one placeholder."""
    for form, placeholder in sorted(folder_forms, key=lambda f: -len(f[0])):
        text = text.replace(form, placeholder)
    return text


def windows_forms(case, args):
    """The Windows spellings of the paths a case names, as plain text and as JSON."""
    folder = "C:\\agreement\\" + case
    forms = []
    for arg in args + [""]:
        rel = arg.replace("/", "\\")
        path = folder + ("\\" + rel if rel else "")
        unix = "<folder>" + ("/" + arg if arg else "")
        forms.append((path.replace("\\", "\\\\"), unix))  # JSON, and text where doubled
        forms.append((path, unix))
    return forms


def main():
    linux, wine_run, windows, samples, work = map(os.path.abspath, sys.argv[1:6])
    prefix = subprocess.run([wine_run, "--prefix"], check=True, capture_output=True,
                            text=True).stdout.strip()
    samples, work = Path(samples), Path(work)
    if not os.access(linux, os.X_OK):
        print(f"no Linux program at {linux}: cmake --build --preset nogui --target tolvane95-save",
              file=sys.stderr)
        return 1
    drive_c = Path(prefix) / "drive_c" / "agreement"
    env = dict(os.environ, XDG_STATE_HOME=str(work / "state"), XDG_CONFIG_HOME=str(work / "config"))
    env.pop("DISPLAY", None)
    failed = 0
    all_cases = cases(samples)
    for name, make, args, *stdout_to in all_cases:
        linux_folder, windows_folder = work / name, drive_c / name
        files = make()
        lay_out(linux_folder, files)
        lay_out(windows_folder, files)
        lx = run([linux] + args, linux_folder, env, *stdout_to)
        wx = run([wine_run, windows] + args, windows_folder, env, *stdout_to)
        linux_forms = [(str(linux_folder.resolve()), "<folder>")]
        lx = (lx[0], spelled(lx[1], linux_forms), spelled(lx[2], linux_forms))
        wforms = windows_forms(name, [a for a in args if not a.startswith("-") and "=" not in a])
        wx = (wx[0], spelled(wx[1], wforms), spelled(wx[2], wforms))
        problems = []
        if lx[0] != wx[0]:
            problems.append(f"exit code {lx[0]} on Linux, {wx[0]} on Windows")
        for stream, a, b in (("standard output", lx[1], wx[1]), ("standard error", lx[2], wx[2])):
            if a != b:
                diff = difflib.unified_diff(a.splitlines(True), b.splitlines(True), "Linux", "Windows")
                problems.append(f"{stream} differs:\n" + "".join(diff))
        left, right = contents(linux_folder), contents(windows_folder)
        if left.keys() != right.keys():
            problems.append(f"files {sorted(left)} on Linux, {sorted(right)} on Windows")
        for file in sorted(left.keys() & right.keys()):
            if left[file] != right[file]:
                problems.append(f"{file} differs ({len(left[file])} and {len(right[file])} bytes)")
        if problems:
            failed += 1
            print(f"FAIL {name}: {' '.join(args)}")
            for problem in problems:
                print("  " + problem.replace("\n", "\n  "))
        else:
            changed = [f for f in left if left[f] != files.get(f)]
            print(f"ok   {name}: exit {lx[0]}" + (f", wrote {', '.join(changed)}" if changed else ""))
    print(f"{len(all_cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
