#include "widgets/forms.h"

#include <algorithm>

#include "widgets/application.h"

TForm::TForm(TApplication& application) : application_(application) {}

void TForm::Dispatch(const std::function<void()>& handler) { application_.Dispatch(handler); }

void TForm::SetCaption(const AnsiString& caption) { Assign(caption_, caption); }

void TForm::SetWidth(int width) { SetSize(width, size_.height); }
void TForm::SetHeight(int height) { SetSize(size_.width, height); }

void TForm::UserResized(int width, int height) {
  Dispatch([&] { SetSize(width, height); });
}

void TForm::SetSize(int width, int height) {
  if (Assign(size_, Size{width, height})) OnResize(this);
}

void TForm::StackControls(std::span<const std::string_view> bottomFirst) {
  const auto rank = [&](const TControl* control) {
    const auto found = std::find(bottomFirst.begin(), bottomFirst.end(), control->Name());
    return found - bottomFirst.begin();
  };
  std::stable_sort(controls_.begin(), controls_.end(),
                   [&](const TControl* a, const TControl* b) { return rank(a) < rank(b); });
}

TControl* TForm::FindControl(const std::string& name) const {
  for (TControl* control : controls_) {
    if (control->Name() == name) return control;
  }
  return nullptr;
}

std::vector<TMaskEdit*> TForm::TabStops() const {
  std::vector<TMaskEdit*> stops;
  for (TControl* control : controls_) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(control)) stops.push_back(edit);
  }
  std::stable_sort(stops.begin(), stops.end(), [](const TMaskEdit* a, const TMaskEdit* b) {
    return a->TabOrder() < b->TabOrder();
  });
  return stops;
}

TMenuItem* TForm::FindMenuItem(const std::string& name) const {
  for (TMenuItem* item : menuItems_) {
    if (item->Name() == name) return item;
  }
  return nullptr;
}

void TForm::SetActiveControl(TControl* control) { Assign(activeControl_, control); }

void TForm::UserFocused(TControl* control) {
  if (control && !control->CanFocus()) return;
  activeControl_ = control;
}

void TForm::UserHighlighted(const TMenuItem* item) {
  application_.SetHint(item ? item->Hint() : AnsiString());
}

void TForm::Show() { Assign(visible_, true); }

void TForm::Close() {
  if (closed_) return;
  TCloseAction action = TCloseAction::Free;
  OnClose(this, action);
  if (action == TCloseAction::None) return;
  closed_ = true;
  visible_ = false;
  StateChanged();
}

void TForm::UserClose() {
  if (!closed_) Dispatch([this] { Close(); });
}

void TForm::DoCreate() {
  Dispatch([&] { OnCreate(this); });
}
