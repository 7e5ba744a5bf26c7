#include "views/cli/cli.h"

#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "views/cli/commands.h"
#include "views/cli/editor_fields.h"
#include "views/cli/line_text.h"
#include "views/cli/session.h"

namespace {

bool AsksForHelp(const std::string& command) {
  return command == "--help" || command == "-h" || command == "help";
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "no command given");
  int exitCode = kExitOk;
  const std::optional<Arguments> arguments = ParseArguments(args, 1, err, exitCode);
  if (!arguments) return exitCode;

  // A command that did its work but could not print all of it ends with kExitOutput, which a
  // script takes neither for a success nor for a refusal; a failure keeps its own code.
  const auto finish = [&](int code, bool done, std::string_view effect) {
    out.flush();
    err.flush();
    if (!done || (out && err)) return code;
    err << kProgramName << ": could not write the output; " << effect << '\n';
    return kExitOutput;
  };

  if (AsksForHelp(args[0]) || arguments->help) {
    EditorSession session(err);
    PrintHelp(out, EditorFields(session.Form()));
    return finish(kExitOk, true, "no file was changed");
  }
  const Command* command = FindCommand(args[0]);
  if (!command) return UsageError(err, "unknown command " + args[0]);
  const int code = command->run(*arguments, out, err);
  const bool done = code == kExitOk || (command->diffExitCodes && code == kExitFieldsDiffer);
  return finish(code, done, command->whenOutputFails);
}

}  // namespace

int RunSaveCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const int code = Run(args, out, err);
    out.flush();
    err.flush();
    return code;
  } catch (const std::exception& e) {
    // Only a fault of the program itself gets here; the window's handlers report their own.
    err << kProgramName << ": " << LineText(e.what()) << '\n';
    err.flush();
    // For diff, 1 would read as "the saves differ".
    const Command* command = args.empty() ? nullptr : FindCommand(args[0]);
    return command && command->diffExitCodes ? kExitDiffTrouble : kExitRefused;
  }
}
