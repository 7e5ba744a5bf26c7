#pragma once

// The modal boxes of the page: message boxes drawn by the page over an inert window, and the
// browser's file pickers in place of the file dialogs. Both keep the program waiting until the
// user has answered, as the old library's modal boxes do.

#include <optional>

#include "widgets/application.h"
#include "widgets/dialogs.h"

class PageMessageBoxes : public MessageBoxRunner {
 public:
  int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) override;
};

// Where the browser can hand out a file to write back (the File System Access API), its file
// picker; elsewhere the page's file input. The file chosen is named by the name the browser
// gives it, which is all the page knows of where it lies (services/web/files.cpp).
class PageFilePickers : public FileDialogRunner {
 public:
  std::optional<AnsiString> Run(const FileDialogRequest& request) override;
};
