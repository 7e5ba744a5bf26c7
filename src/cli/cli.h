#pragma once

// tolvane95-save: the editor's window driven from the command line. It opens, types, clicks
// and saves through the same headless form as the window, so every rule behaves the same.

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;   // the editor said no: one of its error boxes was shown
constexpr int kExitUsage = 2;     // the command line itself is wrong
constexpr int kExitBadValue = 3;  // a value the edit box would not take

// Runs one command; `args` are the arguments after the program's name. Results go to `out`,
// the editor's message boxes and the command line's own complaints to `err`, all in UTF-8.
// Sets the process's Application and Form1 while it runs and clears them before returning.
int RunSaveCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
