#include "form/startup.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "form/editor_form.h"
#include "widgets/application.h"
#include "services/cp932.h"
#include "widgets/dialogs.h"
#include "services/instance_lock.h"
#include "services/paths.h"

namespace {

// Puts the runner installed before back however the command ends.
class RunnerRestorer {
 public:
  explicit RunnerRestorer(TApplication& application)
      : application_(application), runner_(application.FileDialogs()) {}
  ~RunnerRestorer() { application_.SetFileDialogRunner(runner_); }
  RunnerRestorer(const RunnerRestorer&) = delete;
  RunnerRestorer& operator=(const RunnerRestorer&) = delete;

 private:
  TApplication& application_;
  FileDialogRunner* runner_;
};

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

EditorArguments ParseEditorArguments(const std::vector<std::string>& arguments) {
  EditorArguments result;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      result.help = true;
    } else if (options && IsOption(argument)) {
      if (result.error.empty()) result.error = "unknown option: " + argument;
    } else if (result.file) {
      if (result.error.empty()) result.error = "only one file can be opened: " + argument;
    } else {
      result.file = argument;
    }
  }
  return result;
}

bool AsksForHelp(int argc, const char* const* argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

void OpenFromCommandLine(EditorForm& form, const std::string& argument) {
  TApplication& application = form.Application();
  RunnerRestorer restore(application);
  AnsweredDialogs answer(application.FileDialogs());
  answer.Answer(DialogPath(argument));
  application.SetFileDialogRunner(&answer);
  form.OpenCommand.UserClick();
}

int RunEditor(EditorHost& host) { return RunEditor(host, std::cerr); }

int RunEditor(EditorHost& host, std::ostream& err) {
  TApplication application(Places::FromEnvironment());
  // Taking the lock is one atomic step, so two starts at the same moment cannot both run.
  if (!AcquireInstanceLock(kInstanceLockName, application.GetPlaces())) return 0;

  int exitCode = 0;
  try {
    host.Initialise(application);
    const EditorArguments arguments = ParseEditorArguments(host.Arguments());
    if (arguments.help || !arguments.error.empty()) {
      if (!arguments.error.empty()) err << "tolvane95-edit: " << arguments.error << '\n';
      err << kEditorUsage << host.UsageNotes();
      exitCode = arguments.help && arguments.error.empty() ? 0 : 2;
    } else {
      application.SetTitle(Sjis("Tolvane for Windows95 エディタ"));
      EditorForm form(application);
      form.Show();
      std::function<void()> whenShown;
      if (arguments.file) {
        whenShown = [&form, file = *arguments.file] { OpenFromCommandLine(form, file); };
      }
      host.RunMessageLoop(form, whenShown);
    }
  } catch (const std::exception& e) {
    application.ShowException(e);
  }
  return exitCode;
}
