#pragma once

// Windows' own message boxes and common file dialogs behind the platform's runner interfaces.

#include <windows.h>

#include <optional>
#include <string>

#include "widgets/application.h"
#include "widgets/dialogs.h"

// "description|pattern[|description|pattern...]" as the old library writes filters, in the
// common dialogs' form: pairs of texts each ended by a NUL, the whole ended by another.
std::wstring ToWin32Filter(const AnsiString& filter);

class Win32MessageBoxRunner : public MessageBoxRunner {
 public:
  // The box is modal to this window (none: to nothing).
  void SetOwner(HWND owner) { owner_ = owner; }
  int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) override;

 private:
  HWND owner_ = nullptr;
};

class Win32FileDialogRunner : public FileDialogRunner {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }
  std::optional<AnsiString> Run(const FileDialogRequest& request) override;

  // The flags each dialog is shown with: neither asks before replacing a file nor insists
  // that the named file or its folder exists (the commands check the file themselves), and
  // neither changes the program's current folder.
  static DWORD Flags();

 private:
  HWND owner_ = nullptr;
};
