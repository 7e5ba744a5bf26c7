#include "widgets/dialogs.h"

#include <utility>

#include "widgets/application.h"
#include "widgets/forms.h"

TFileDialog::TFileDialog(TForm* owner, std::string name, FileDialogKind kind)
    : owner_(owner), name_(std::move(name)), kind_(kind) {
  if (owner_) owner_->Register(this);
}

std::optional<AnsiString> AnsweredDialogs::Run(const FileDialogRequest& request) {
  if (answer_) return std::exchange(answer_, std::nullopt);
  return next_ ? next_->Run(request) : std::nullopt;
}

bool TFileDialog::Execute() {
  FileDialogRunner* const runner = owner_ ? owner_->Application().FileDialogs() : nullptr;
  if (!runner) return false;
  const std::optional<AnsiString> chosen =
      runner->Run(FileDialogRequest{kind_, filter_, initialDir_, fileName_});
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}
