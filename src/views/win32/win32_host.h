#pragma once

// Hosts the editor in Win32: the common controls, the real message boxes and file dialogs, and
// the window's message loop.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "form/startup.h"
#include "views/win32/dialog_runners.h"

class MainWindow;

class Win32Host : public EditorHost {
 public:
  // The application object handed to Initialise uses the host's runners: it must not outlive it.
  Win32Host() = default;

  void Initialise(TApplication& application) override;
  // The arguments after the program's name, from Windows' UTF-16 command line, in UTF-8 as the
  // program takes file names everywhere.
  std::vector<std::string> Arguments() const override;
  void RunMessageLoop(EditorForm& form, const std::function<void()>& whenShown) override;

  // Runs the loop until the form has closed: Tab and the dialog keys go between the boxes.
  static void PumpUntilClosed(const MainWindow& window);

 private:
  Win32MessageBoxRunner messageBoxes_;
  Win32FileDialogRunner fileDialogs_;
};

// The program's arguments after its name, in UTF-8 (Utf8Arguments), as the C runtime split its
// UTF-16 command line: no shell32 to load for CommandLineToArgvW.
std::vector<std::string> Utf8ProgramArguments();
