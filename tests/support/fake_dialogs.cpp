#include "support/fake_dialogs.h"

std::optional<AnsiString> ScriptedDialogs::Run(const FileDialogRequest& request) {
  ++runs;
  if (recordRequests) requests.push_back(request);
  if (answers.empty()) return otherwise;
  std::optional<AnsiString> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

int RecordingMessageBoxes::Show(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  shown.push_back({text, caption, flags});
  return kIdOk;
}
