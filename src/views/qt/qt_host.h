#pragma once

// Hosts the editor in Qt: the application object, Japanese throughout, its fonts, the real
// message boxes and file dialogs, and the window's message loop.

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/startup.h"
#include "views/qt/dialog_runners.h"

// Qt takes its own options (-platform, -style, ...) out of the command line first.
inline constexpr const char* kQtUsageNotes =
    "Options of Qt (-platform, -style, ...) are taken by Qt.\n";

class QtHost : public EditorHost {
 public:
  // argc and argv must outlive the host, as QApplication asks.
  // The application object handed to Initialise uses the host's runners: it must not outlive it.
  QtHost(int& argc, char** argv);
  ~QtHost() override;

  void Initialise(TApplication& application) override;
  // What QApplication has left of the command line: it takes its own options out of argv.
  std::vector<std::string> Arguments() const override;
  const char* UsageNotes() const override { return kQtUsageNotes; }
  void RunMessageLoop(EditorForm& form, const std::function<void()>& whenShown) override;

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> qtApplication_;
  QtMessageBoxRunner messageBoxes_;
  QtFileDialogRunner fileDialogs_;
};
