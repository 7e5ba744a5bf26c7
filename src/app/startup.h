#pragma once

class TForm1;
class TApplication;

// What start-up needs from whoever hosts the window: the toolkit's own set-up (with its
// message boxes and file dialogs) and its message loop.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual void Initialise(TApplication& application) = 0;
  // Shows the form and runs until it has closed.
  virtual void RunMessageLoop(TForm1& form) = 0;
};

// The entry point's work, in the old program's order: refuse a second instance, set up the
// application, create and show the main window, run the loop. Returns the exit code, 0 on
// every path.
int RunEditor(EditorHost& host);

// The name of the single-instance lock.
inline constexpr const char* kInstanceLockName = "AppMutex";
