/*
 * Runs file dialogs through one runner shared by every TFileDialog. Execute offers the current
 * file name and replaces it with the choice; it returns false when no runner is set or nothing is
 * chosen.
 */
#include "platform/dialogs.h"

#include "platform/forms.h"

namespace {
FileDialogRunner* runner = nullptr;
}

TFileDialog::TFileDialog(TForm* owner, std::string name, FileDialogKind kind)
    : name_(std::move(name)), kind_(kind) {
  if (owner) owner->Register(this);
}

void TFileDialog::SetRunner(FileDialogRunner* r) { runner = r; }
FileDialogRunner* TFileDialog::Runner() { return runner; }

bool TFileDialog::Execute() {
  if (!runner) return false;
  const std::optional<AnsiString> chosen =
      runner->Run(FileDialogRequest{kind_, filter_, initialDir_, fileName_});
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}
