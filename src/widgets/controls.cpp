#include "widgets/controls.h"

#include <algorithm>
#include <utility>

#include "widgets/forms.h"

TComponent::TComponent(TForm* owner, std::string name) : owner_(owner), name_(std::move(name)) {}

void TComponent::DispatchUserEvent(const std::function<void()>& handler) {
  if (owner_) {
    owner_->Dispatch(handler);
  } else {
    handler();
  }
}

TControl::TControl(TForm* owner, std::string name) : TComponent(owner, std::move(name)) {
  if (owner) owner->Register(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  Assign(bounds_, Bounds{left, top, width, height});
}

void TControl::SetVisible(bool visible) { Assign(visible_, visible); }

void TControl::SetFont(const TFont& font) { Assign(font_, font); }

bool TControl::Focused() const { return Owner() && Owner()->ActiveControl() == this; }

void TControl::SetFocus() {
  if (Owner() && CanFocus()) Owner()->SetActiveControl(this);
}

void TMaskEdit::SetText(const AnsiString& text) {
  if (Assign(text_, text)) OnChange(this);
}

bool TMaskEdit::AcceptsTyped(const AnsiString& text) const {
  return maxLength_ <= 0 || text.size() <= static_cast<size_t>(maxLength_) ||
         text.size() <= text_.size();
}

void TMaskEdit::UserSetText(const AnsiString& text) {
  DispatchUserEvent([&] { SetText(text); });
}

void TUpDown::SetPosition(int position) { AssignWithin(position_, position, min_, max_); }

void TUpDown::UserStep(TUDBtnType button) {
  const int step = button == TUDBtnType::Next ? increment_ : -increment_;
  if (!AssignWithin(position_, position_ + step, min_, max_)) return;
  DispatchUserEvent([&] { OnClick(this, button); });
}

void TLabel::SetCaption(const AnsiString& caption) { Assign(caption_, caption); }

void TStatusBar::SetSimpleText(const AnsiString& text) { Assign(simpleText_, text); }

void TSpeedButton::SetCaption(const AnsiString& caption) { Assign(caption_, caption); }

void TSpeedButton::SetDown(bool down) {
  if (down && groupIndex_ != 0 && Owner()) {
    for (TControl* control : Owner()->Controls()) {
      auto* other = dynamic_cast<TSpeedButton*>(control);
      if (other && other != this && other->groupIndex_ == groupIndex_) {
        other->Assign(other->down_, false);
      }
    }
  }
  // A button outside any group never stays down.
  Assign(down_, down && groupIndex_ != 0);
}

void TSpeedButton::UserClick() {
  SetDown(true);
  DispatchUserEvent([&] { OnClick(this); });
}

TMenuItem::TMenuItem(TForm* owner, std::string name) : TComponent(owner, std::move(name)) {
  if (owner) owner->Register(this);
}

void TMenuItem::SetCaption(const AnsiString& caption) { Assign(caption_, caption); }

void TMenuItem::SetEnabled(bool enabled) { Assign(enabled_, enabled); }

void TMenuItem::SetChecked(bool checked) { Assign(checked_, checked); }

void TMenuItem::Add(TMenuItem* item) {
  item->parent_ = this;
  items_.push_back(item);
}

void TMenuItem::UserClick() {
  if (!enabled_) return;
  DispatchUserEvent([&] { OnClick(this); });
}

TMainMenu::TMainMenu(TForm*, std::string name) : name_(std::move(name)) {}
