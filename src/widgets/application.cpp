#include "widgets/application.h"

void TApplication::SetHint(const AnsiString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  OnHint(this);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  return runner_ ? runner_->Show(text, caption, flags) : kIdOk;
}

void TApplication::ShowException(const std::exception& e) {
  MessageBox(AnsiString(e.what()) + ".", title_, kMbOk | kMbIconStop);
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}
