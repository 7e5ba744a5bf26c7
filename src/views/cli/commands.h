#pragma once

// The commands of tolvane95-save, one row each: its name, its arguments as the usage shows
// them, what --help says of it, and the function that runs it. A new command is one row here
// (commands.cpp) and its function.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "views/cli/editor_fields.h"

// The arguments after the command's name: options may stand anywhere, "--" ends them.
struct Arguments {
  std::vector<std::string> positional;
  bool json = false;
  std::optional<std::string> output;
  bool help = false;
};

// Results go to `out`, complaints and the window's message boxes to `err`; the answer is the
// exit code (cli.h).
using CommandFunction = int (*)(const Arguments& arguments, std::ostream& out, std::ostream& err);

struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments, as the usage lines show them
  CommandFunction run;
  // What is said of the files when the command did its work but its output could not be
  // written in full.
  std::string_view whenOutputFails;
  std::string_view help;  // its paragraph of --help, one line of text a line
  // Answers as diff(1): 1 also means done (the files differ), 2 is any trouble.
  bool diffExitCodes = false;
};

std::span<const Command> Commands();
// By its exact name; nullptr for none.
const Command* FindCommand(std::string_view name);

// Reads the options from args[first] on; nullopt after a usage error, with its exit code.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, size_t first,
                                        std::ostream& err, int& exitCode);

// The whole of --help: usage, the commands, the fields and the exit codes.
void PrintHelp(std::ostream& out, const std::vector<EditorField>& fields);

// A command line that is wrong: the message and a pointer to --help; kExitUsage.
int UsageError(std::ostream& err, const std::string& message);
// A value the edit box would not take, refused before anything is opened; kExitBadValue.
int ValueError(std::ostream& err, const std::string& message);

// The commands themselves, each in a file of its own.
int ShowCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);
int SetCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);
int FlagsCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);
int DiffCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);
int BackupsCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);
int RestoreCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);

inline constexpr const char* kProgramName = "tolvane95-save";
