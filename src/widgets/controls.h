#pragma once

// Headless stand-ins for the old UI library's controls and menu items. Each one owns its state
// and raises its events synchronously, the way the form's handlers expect. A view (Qt window,
// Win32 window, web page, command line, test) connects to a control's StateChanged to redraw it
// and feeds user input in through the User...() entry points. Every property goes through the
// one setter path of observable.h.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/ansi_string.h"
#include "widgets/observable.h"
#include "widgets/signal.h"

class TForm;

// An event as the old library raises it, with the form's handler connected first and any
// number of watchers after it.
using TNotifyEvent = Signal<TObject* /*sender*/>;

enum class TFontStyle { Regular, Bold };

struct TFont {
  AnsiString Name;  // empty: the owner form's font
  int Height = 0;   // character height in pixels; 0: the owner form's
  TFontStyle Style = TFontStyle::Regular;
  bool operator==(const TFont&) const = default;
};

// What a form owns by name (its controls and menu items). A user's action on one goes to its
// handlers as the message loop hands it: through the owner form's application, which shows an
// exception.
class TComponent : public Observable {
 public:
  TComponent(TForm* owner, std::string name);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  TForm* Owner() const { return owner_; }

 protected:
  void DispatchUserEvent(const std::function<void()>& handler);

 private:
  TForm* owner_;
  std::string name_;
};

// Everything that sits on the form: name, bounds, visibility, font.
class TControl : public TComponent {
 public:
  TControl(TForm* owner, std::string name);

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  // Whether the control can hold the keyboard focus at all (edit boxes only here).
  virtual bool CanFocus() const { return false; }
  bool Focused() const;
  void SetFocus();

 private:
  struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
  };
  Bounds bounds_;
  bool visible_ = true;
  TFont font_;
};

enum class TImeMode { DontCare, Disable, Open };

// A single-line edit box without an edit mask.
class TMaskEdit : public TControl {
 public:
  using TControl::TControl;

  const AnsiString& Text() const { return text_; }
  // A different text raises OnChange before this returns (also from inside OnChange);
  // the same text raises nothing. The program's own writes are never cut to MaxLength.
  void SetText(const AnsiString& text);

  // Limit for what the user types or pastes, in bytes; 0 means none.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength) { Assign(maxLength_, maxLength); }
  // Whether the user may turn the current text into `text` by typing or pasting: within
  // MaxLength, or no longer than before (deleting from a longer text is always allowed).
  bool AcceptsTyped(const AnsiString& text) const;
  // The user changed the text (typing, pasting, deleting, an input-method commit). Runs the
  // change event like any write; an exception from a handler goes to the application.
  void UserSetText(const AnsiString& text);

  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode mode) { Assign(imeMode_, mode); }
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { Assign(tabOrder_, order); }
  bool CanFocus() const override { return true; }

  TNotifyEvent OnChange;

 private:
  AnsiString text_;
  int maxLength_ = 0;
  TImeMode imeMode_ = TImeMode::DontCare;
  int tabOrder_ = 0;
};

enum class TUDBtnType { Next, Prev };  // the up arrow, the down arrow

// A vertical spinner, not attached to any edit box, that never wraps.
class TUpDown : public TControl {
 public:
  using TControl::TControl;

  int16_t Min() const { return min_; }
  int16_t Max() const { return max_; }
  int Increment() const { return increment_; }
  int16_t Position() const { return position_; }
  // Changing the range leaves the position where it is.
  void SetMin(int16_t min) { Assign(min_, min); }
  void SetMax(int16_t max) { Assign(max_, max); }
  void SetIncrement(int increment) { Assign(increment_, increment); }
  // A position from code is held at the nearer end of Min..Max and raises nothing.
  void SetPosition(int position);

  // One user step (a click, or one repeat while an arrow is held): moves by Increment,
  // stops at Min or Max, and raises OnClick only when the position moved.
  void UserStep(TUDBtnType button);

  Signal<TObject* /*sender*/, TUDBtnType /*button*/> OnClick;

 private:
  int16_t min_ = 0, max_ = 100;
  int increment_ = 1;
  int16_t position_ = 0;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize) { Assign(autoSize_, autoSize); }
  // Painted in the window's own (button-face) colour rather than transparent.
  bool Opaque() const { return opaque_; }
  void SetOpaque(bool opaque) { Assign(opaque_, opaque); }

 private:
  AnsiString caption_;
  bool autoSize_ = true;
  bool opaque_ = false;
};

// A rectangle with a black one-pixel pen and a white brush.
class TShape : public TControl {
 public:
  using TControl::TControl;
};

// A status bar in simple mode: one text, aligned to the bottom of the client area.
class TStatusBar : public TControl {
 public:
  using TControl::TControl;
  const AnsiString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& text);

 private:
  AnsiString simpleText_;
};

class TSpeedButton : public TControl {
 public:
  using TControl::TControl;
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { Assign(groupIndex_, index); }
  bool Down() const { return down_; }
  // From code: pressing releases the others of the group; no handler runs.
  void SetDown(bool down);
  // The user pressed the button: it goes down (releasing the others of its group) and its
  // handler runs, also when it was down already.
  void UserClick();

  TNotifyEvent OnClick;

 private:
  AnsiString caption_;
  int groupIndex_ = 0;
  bool down_ = false;
};

class TMenuItem : public TComponent {
 public:
  TMenuItem(TForm* owner, std::string name);

  // The caption marks its access key with '&'.
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint) { Assign(hint_, hint); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // A plain check mark: setting it never touches the other items of the group.
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { Assign(groupIndex_, index); }

  TMenuItem* Parent() const { return parent_; }
  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem* item);

  // The user chose the item: its handler runs if it is enabled.
  void UserClick();

  TNotifyEvent OnClick;

 private:
  AnsiString caption_;
  AnsiString hint_;
  bool enabled_ = true;
  bool checked_ = false;
  int groupIndex_ = 0;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

// The menu bar: its top-level entries.
class TMainMenu : public TObject {
 public:
  TMainMenu(TForm* owner, std::string name);
  const std::string& Name() const { return name_; }
  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem* item) { items_.push_back(item); }

 private:
  std::string name_;
  std::vector<TMenuItem*> items_;
};
