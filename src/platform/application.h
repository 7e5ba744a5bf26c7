#pragma once

#include <exception>
#include <functional>

#include "platform/ansi_string.h"
#include "platform/controls.h"

// Message-box flags as the Windows API spells them.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbIconStop = 0x10;
constexpr unsigned kMbIconExclamation = 0x30;
constexpr int kIdOk = 1;

// Whoever shows a modal message box: the Qt view, the command line, a test.
class MessageBoxRunner {
 public:
  virtual ~MessageBoxRunner() = default;
  // Shows the box and returns the button chosen (kIdOk for the OK-only boxes used here).
  virtual int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) = 0;
};

// The application object: title, current hint, message boxes, the exception display.
class TApplication : public TObject {
 public:
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }

  // The current hint; OnHint is raised whenever the text changes.
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);
  TNotifyEvent OnHint;

  void SetMessageBoxRunner(MessageBoxRunner* runner) { runner_ = runner; }
  // With no runner the box is answered with OK at once (nothing can be shown).
  int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags);

  // The standard exception display: the message with a full stop, the title, stop icon, OK.
  void ShowException(const std::exception& e);
  // Runs what the message loop hands to a handler: an exception of the standard class is
  // shown and the loop goes on.
  void Dispatch(const std::function<void()>& handler);

 private:
  AnsiString title_;
  AnsiString hint_;
  MessageBoxRunner* runner_ = nullptr;
};

// The one application object of the process, set up by the entry point (or a test).
extern TApplication* Application;

// Hands a handler out as the message loop does: through Application->Dispatch when there is
// an application object, straight otherwise.
void DispatchEvent(const std::function<void()>& handler);
