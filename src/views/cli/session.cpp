#include "views/cli/session.h"

#include <algorithm>
#include <ostream>

#include "services/cp932.h"
#include "services/paths.h"

int StderrMessageBoxes::Show(const AnsiString& text, const AnsiString&, unsigned flags) {
  std::string line = Cp932ToUtf8(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  err_ << line << '\n';
  const unsigned icon = flags & 0xF0u;
  if (icon == kMbIconStop || icon == kMbIconExclamation) failed_ = true;
  return kIdOk;
}

EditorSession::EditorSession(std::ostream& err) : boxes_(err) {
  application_.SetTitle(Sjis("Tolvane for Windows95 エディタ"));
  application_.SetMessageBoxRunner(&boxes_);
  application_.SetFileDialogRunner(&dialogs_);
  form_ = std::make_unique<EditorForm>(application_, FormSettings::None);
}

bool EditorSession::Open(const std::string& path) {
  dialogs_.Answer(DialogPath(path));
  form_->OpenCommand.UserClick();
  return !Failed() && form_->SaveAsCommand.Enabled();
}

bool EditorSession::SaveAs(const std::string& path) {
  dialogs_.Answer(DialogPath(path));
  form_->SaveAsCommand.UserClick();
  return !Failed();
}

bool EditorSession::RewriteFlags(const std::string& path, bool enable) {
  dialogs_.Answer(DialogPath(path));
  (enable ? form_->EnableAllCommand : form_->ClearAllCommand).UserClick();
  return !Failed();
}
