#pragma once

// One Windows control per headless control. Each mirrors its control, redrawing on the
// control's StateChanged for as long as both live, and hands user input back to the control;
// none of them decides anything itself. The main window routes its children's notifications
// (WM_COMMAND, WM_NOTIFY, WM_CTLCOLORSTATIC, WM_DRAWITEM) to the view that owns the child.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "views/win32/text.h"
#include "widgets/controls.h"
#include "widgets/shown_text.h"

class ControlView {
 public:
  ControlView(TControl& control, FontCache& fonts) : base_(control), fonts_(fonts) {}
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  HWND Handle() const { return hwnd_; }
  TControl& BaseControl() const { return base_; }
  virtual void Refresh() = 0;

  // A WM_COMMAND notification from this child.
  virtual void Command(WORD) {}
  // A WM_NOTIFY from this child; the parent's answer.
  virtual LRESULT Notify(const NMHDR&) { return 0; }
  // WM_CTLCOLORSTATIC: the brush to paint with, or none for the default.
  virtual HBRUSH ColorStatic(HDC) { return nullptr; }
  // WM_DRAWITEM of an owner-drawn child.
  virtual void Draw(const DRAWITEMSTRUCT&) {}

 protected:
  // Creates the child window and connects to the control.
  void Create(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parent, int id);
  // Bounds, font and visibility from the control; only what differs is set.
  void PlaceAndStyle();
  void PlaceAt(int left, int top, int width, int height);
  HFONT Font() { return fonts_.Get(base_.Font()); }
  // The window's scale, which every size and position of the layout goes through.
  const Scale& Scaling() const { return fonts_.Scaling(); }
  // The child's own text, set only when it differs.
  void ShowCaption(const std::wstring& text);
  // After a new font was set on the child.
  virtual void FontSet() {}

  // Replaces the child's window procedure with Subclassed(); the original stays reachable.
  void Subclass();
  virtual LRESULT Subclassed(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT CallOriginal(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  Connection watch_;

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  TControl& base_;
  FontCache& fonts_;
  HFONT shownFont_ = nullptr;
  // What ShowCaption last set: only this program changes the caption of a label or a button.
  std::optional<std::wstring> shownCaption_;
  WNDPROC original_ = nullptr;
};

// An EDIT box. What the user types goes to the control only if code page 932 holds it and the
// control accepts it (MaxLength in bytes); otherwise the text the box showed comes back.
class EditView : public ControlView {
 public:
  EditView(TMaskEdit& control, HWND parent, int id, FontCache& fonts);
  TMaskEdit& Control() const { return control_; }
  void Refresh() override;
  void Command(WORD code) override;

  // The bytes the box would hold if the user turned its text into `proposed`. The parts the
  // user left alone keep their exact bytes, even where they are not valid code page 932 and
  // only show as U+FFFD; nothing if the changed part has a character without a code page 932
  // form.
  std::optional<AnsiString> ProposedBytes(const std::wstring& proposed) const;

 protected:
  LRESULT Subclassed(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FontSet() override;

 private:
  std::wstring CurrentText() const;
  // The text shown, as Windows holds it.
  std::wstring Shown() const;
  void Show(const AnsiString& bytes);
  void SetShownText(const std::wstring& text, DWORD selStart, DWORD selEnd);
  void UserEdited();
  void ApplyImeMode();

  TMaskEdit& control_;
  ShownText shown_;
  bool refreshing_ = false;
  DWORD lastSelStart_ = 0, lastSelEnd_ = 0;
  std::optional<TImeMode> imeShown_;
};

// An up-down control with no buddy. Each click, and each repeat while an arrow is held, is one
// step of the headless spinner; the Windows control never moves a value of its own.
class SpinnerView : public ControlView {
 public:
  SpinnerView(TUpDown& control, HWND parent, int id, FontCache& fonts);
  void Refresh() override;
  LRESULT Notify(const NMHDR& header) override;

 private:
  TUpDown& control_;
};

class LabelView : public ControlView {
 public:
  LabelView(TLabel& control, HWND parent, int id, FontCache& fonts);
  void Refresh() override;
  HBRUSH ColorStatic(HDC dc) override;

 private:
  TLabel& control_;
};

// The line: a rectangle with a black one-pixel pen and a white brush.
class ShapeView : public ControlView {
 public:
  ShapeView(TShape& control, HWND parent, int id, FontCache& fonts);
  void Refresh() override;
  void Draw(const DRAWITEMSTRUCT& item) override;

 private:
  TShape& control_;
};

// A category button: a push-like check box whose pressed look is the control's Down(). It
// never takes the focus: the mouse is handled here, and a release over the button is a click.
class SpeedButtonView : public ControlView {
 public:
  SpeedButtonView(TSpeedButton& control, HWND parent, int id, FontCache& fonts);
  void Refresh() override;

 protected:
  LRESULT Subclassed(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Inside(LPARAM point) const;
  TSpeedButton& control_;
  bool pressing_ = false;
};

// The status bar in simple mode, on the bottom edge of the client area.
class StatusBarView : public ControlView {
 public:
  StatusBarView(TStatusBar& control, HWND parent, int id, FontCache& fonts);
  void Refresh() override;
  // Puts the bar on the bottom edge of a client area of this size.
  void Place(int clientWidth, int clientHeight);

 private:
  TStatusBar& control_;
  // What was last set: a simple-mode text does not read back alike everywhere (Wine answers
  // SB_GETTEXT with part 0's).
  std::wstring shownText_;
};
