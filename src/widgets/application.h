#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "services/ansi_string.h"
#include "services/places.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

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

// The application object: title, current hint, message boxes and file dialogs, the exception
// display, and the places the program keeps its settings, lock and backups in, fixed when it is
// made. The entry point (or a test) makes one and hands it to the forms it creates; several can
// live side by side. One made without places keeps nothing anywhere: no settings are read or
// stored, and a command that would change a file refuses, as it can keep no backup.
class TApplication : public TObject {
 public:
  TApplication() = default;
  explicit TApplication(Places places) : places_(std::move(places)) {}
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }

  // The current hint; OnHint is raised whenever the text changes.
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);
  TNotifyEvent OnHint;

  const Places& GetPlaces() const { return places_; }

  void SetMessageBoxRunner(MessageBoxRunner* runner) { runner_ = runner; }
  // With no runner the box is answered with OK at once (nothing can be shown).
  int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags);

  // Who answers the file dialogs of this application's forms; none: every dialog is cancelled.
  void SetFileDialogRunner(FileDialogRunner* runner) { fileDialogs_ = runner; }
  FileDialogRunner* FileDialogs() const { return fileDialogs_; }

  // The standard exception display: the message with a full stop, the title, stop icon, OK.
  void ShowException(const std::exception& e);
  // Runs what the message loop hands to a handler: an exception of the standard class is
  // shown and the loop goes on.
  void Dispatch(const std::function<void()>& handler);

 private:
  AnsiString title_;
  AnsiString hint_;
  Places places_;
  MessageBoxRunner* runner_ = nullptr;
  FileDialogRunner* fileDialogs_ = nullptr;
};
