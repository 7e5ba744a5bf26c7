#pragma once

// The editor's window with no display, as every command of tolvane95-save drives it: the
// application object, the file dialogs answered with the paths the command line names and the
// message boxes written to standard error. The single-instance lock is not taken, and the
// window's settings and the Wine prefix are neither read nor written.

#include <iosfwd>
#include <memory>
#include <string>

#include "form/editor_form.h"
#include "widgets/application.h"
#include "widgets/dialogs.h"

// Every message box becomes one line of its text. A box with the stop or the exclamation
// icon is one of the editor's errors, and makes the command fail.
class StderrMessageBoxes : public MessageBoxRunner {
 public:
  explicit StderrMessageBoxes(std::ostream& err) : err_(err) {}
  int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) override;
  bool Failed() const { return failed_; }

 private:
  std::ostream& err_;
  bool failed_ = false;
};

class EditorSession {
 public:
  explicit EditorSession(std::ostream& err);
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  EditorForm& Form() { return *form_; }
  bool Failed() const { return boxes_.Failed(); }

  // File > Open; true when a save is now held.
  bool Open(const std::string& path);
  // File > Save As.
  bool SaveAs(const std::string& path);
  // Music & CG > enable or clear.
  bool RewriteFlags(const std::string& path, bool enable);

 private:
  TApplication application_;
  StderrMessageBoxes boxes_;
  AnsweredDialogs dialogs_;  // the paths the command line names
  std::unique_ptr<EditorForm> form_;
};
