/*
 * Implements the state of form controls and menu items. Each setter stores its value and calls
 * Changed, which asks the attached peer, if any, to redraw. Most setters skip the call when
 * nothing changed. The User* methods model input: they update state first, then run the event
 * handler through DispatchEvent, so an exception from it reaches the application's exception
 * display.
 */
#include "platform/controls.h"

#include <algorithm>
#include <utility>

#include "platform/application.h"
#include "platform/forms.h"

// A null owner is allowed; such a control is never registered and can never be focused.
TControl::TControl(TForm* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->Register(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  Changed();
}

bool TControl::Focused() const { return owner_ && owner_->ActiveControl() == this; }

void TControl::SetFocus() {
  if (owner_ && CanFocus()) owner_->SetActiveControl(this);
}

void TControl::Changed() {
  if (peer_) peer_->Refresh();
}

void TMaskEdit::SetText(const AnsiString& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
  if (OnChange) OnChange(this);
}

bool TMaskEdit::AcceptsTyped(const AnsiString& text) const {
  // Accepts any text when there is no limit, text within the limit, or text no longer than the
  // current text, so a text already over the limit can still be edited down. Example: with limit 5
  // and a current text of 7 characters, 6 typed characters are accepted.
  return maxLength_ <= 0 || text.size() <= static_cast<size_t>(maxLength_) ||
         text.size() <= text_.size();
}

void TMaskEdit::UserSetText(const AnsiString& text) {
  DispatchEvent([&] { SetText(text); });
}

void TUpDown::SetPosition(int position) {
  // The upper bound is at least min_, so a range with max below min pins the position to min_.
  // Example: min 0, max 100, position 150 gives 100.
  const auto held = static_cast<int16_t>(std::clamp<int>(position, min_, std::max(min_, max_)));
  if (held == position_) return;
  position_ = held;
  Changed();
}

void TUpDown::UserStep(TUDBtnType button) {
  const int step = button == TUDBtnType::Next ? increment_ : -increment_;
  const int target = std::clamp<int>(position_ + step, min_, std::max(min_, max_));
  // At a limit the step changes nothing and OnClick is not raised.
  if (target == position_) return;
  position_ = static_cast<int16_t>(target);
  Changed();
  if (!OnClick) return;
  DispatchEvent([&] { OnClick(this, button); });
}

void TLabel::SetCaption(const AnsiString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed();
}

void TStatusBar::SetSimpleText(const AnsiString& text) {
  if (text == simpleText_) return;
  simpleText_ = text;
  Changed();
}

void TSpeedButton::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Changed();
}

void TSpeedButton::SetDown(bool down) {
  // Pressing a grouped button releases every other down button on the same form with the same
  // group index.
  if (down && groupIndex_ != 0 && Owner()) {
    for (TControl* control : Owner()->Controls()) {
      auto* other = dynamic_cast<TSpeedButton*>(control);
      if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
        other->down_ = false;
        other->Changed();
      }
    }
  }
  // A button outside any group never stays down.
  const bool held = down && groupIndex_ != 0;
  if (held == down_) return;
  down_ = held;
  Changed();
}

void TSpeedButton::UserClick() {
  // OnClick still runs when the button was already down.
  SetDown(true);
  if (!OnClick) return;
  DispatchEvent([&] { OnClick(this); });
}

TMenuItem::TMenuItem(TForm* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->Register(this);
}

void TMenuItem::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
}

void TMenuItem::Add(TMenuItem* item) {
  item->parent_ = this;
  items_.push_back(item);
}

void TMenuItem::UserClick() {
  // A disabled item swallows the click.
  if (!enabled_ || !OnClick) return;
  DispatchEvent([&] { OnClick(this); });
}

void TMenuItem::Changed() {
  if (peer_) peer_->Refresh();
}

// The owner is ignored, so a main menu is not registered with the form.
TMainMenu::TMainMenu(TForm*, std::string name) : name_(std::move(name)) {}
