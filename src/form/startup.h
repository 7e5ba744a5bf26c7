#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class EditorForm;
class TApplication;

// What start-up needs from whoever hosts the window: the toolkit's own set-up (with its
// message boxes and file dialogs) and its message loop.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual void Initialise(TApplication& application) = 0;
  // The command-line arguments after the program's name, once Initialise has let the toolkit
  // take the options that are its own.
  virtual std::vector<std::string> Arguments() const { return {}; }
  // What the usage text adds for this toolkit (its own options), ending with a line feed.
  virtual const char* UsageNotes() const { return ""; }
  // Shows the form, runs `whenShown` (if any) once from inside the loop with the window on
  // screen, and runs until the form has closed.
  virtual void RunMessageLoop(EditorForm& form, const std::function<void()>& whenShown) = 0;
};

// What the window's command line asks for: `tolvane95-edit [--help] [--] [FILE]`.
struct EditorArguments {
  bool help = false;
  std::optional<std::string> file;
  std::string error;  // a usage error in words; empty when there is none
};
EditorArguments ParseEditorArguments(const std::vector<std::string>& arguments);

// True when the raw command line asks for the usage text (`--help` or `-h` before `--`).
// Looked at before anything else, so that it needs neither a display nor the lock.
bool AsksForHelp(int argc, const char* const* argv);

inline constexpr const char* kEditorUsage =
    "Usage: tolvane95-edit [FILE]\n"
    "Starts the editor; FILE, if given, is opened as File > 開く would open it.\n"
    "  -h, --help  show this text and exit\n";

// The entry point's work, in the old program's order: refuse a second instance, set up the
// application, create and show the main window, open the file the command line names, run
// the loop. Returns 0, or 2 after a usage error written to `err`.
int RunEditor(EditorHost& host, std::ostream& err);
int RunEditor(EditorHost& host);

// File > Open with its dialog answered by the file a command line names, as the full path a
// dialog would give back; a later dialog goes to the dialog runner installed before.
void OpenFromCommandLine(EditorForm& form, const std::string& argument);

// The name of the single-instance lock.
inline constexpr const char* kInstanceLockName = "AppMutex";
