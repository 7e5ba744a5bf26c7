#pragma once

// tolvane95-save: the editor's window driven from the command line. It opens, types, clicks
// and saves through the same headless form as the window, so every rule behaves the same.

#include <iosfwd>
#include <string>
#include <vector>

#include "services/places.h"

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;   // the editor said no: one of its error boxes was shown
constexpr int kExitUsage = 2;     // the command line itself is wrong
constexpr int kExitBadValue = 3;  // a value the edit box would not take
// The command did its work (set and flags wrote their file; show, diff and --help change
// nothing) but its output could not be written in full: a full disk, a closed pipe.
constexpr int kExitOutput = 4;
// diff answers as diff(1) does: 0 when no field differs, 1 when some do, 2 for any trouble
// (a usage error, a file the window would not open).
constexpr int kExitFieldsDiffer = 1;
constexpr int kExitDiffTrouble = 2;

// Runs one command; `args` are the arguments after the program's name. Results go to `out`,
// the editor's message boxes and the command line's own complaints to `err`, all in UTF-8.
// Flushes both streams before it returns; when the command did its work but either stream
// failed, the answer is kExitOutput.
// Builds its own application object and form; several may run side by side. Of `places` only
// the folder of backups is used.
int RunSaveCli(const std::vector<std::string>& args, const Places& places, std::ostream& out,
               std::ostream& err);
