#include "views/win32/control_views.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>

#include "resources/layout.h"
#include "services/cp932.h"
#include "services/windows/windows_text.h"
#include "widgets/forms.h"

namespace {

// Where the Windows control now is, in its parent's client coordinates.
RECT BoundsInParent(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The window's own text, whatever its length.
std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

void ControlView::Create(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parent,
                         int id) {
  // Visible from the start where the control is: one step less per control at start-up.
  const DWORD visible = base_.Visible() ? WS_VISIBLE : 0;
  const Scale& scale = Scaling();
  hwnd_ = CreateWindowExW(
      exStyle, windowClass, L"", WS_CHILD | visible | style, scale(base_.Left()),
      scale(base_.Top()), scale(base_.Width()), scale(base_.Height()), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  watch_ = base_.StateChanged.Connect([this] { Refresh(); });
}

void ControlView::PlaceAt(int left, int top, int width, int height) {
  const RECT now = BoundsInParent(hwnd_);
  if (now.left != left || now.top != top || now.right - now.left != width ||
      now.bottom - now.top != height) {
    MoveWindow(hwnd_, left, top, width, height, TRUE);
  }
}

void ControlView::PlaceAndStyle() {
  const Scale& scale = Scaling();
  PlaceAt(scale(base_.Left()), scale(base_.Top()), scale(base_.Width()), scale(base_.Height()));
  if (HFONT font = Font(); font != shownFont_) {
    shownFont_ = font;
    // A window not on screen yet is painted whole when it is shown.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(hwnd_));
    FontSet();
  }
  const bool visible = base_.Visible();
  if (((GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0) != visible) {
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void ControlView::ShowCaption(const std::wstring& text) {
  // Asking the window for its text is two messages; at start-up every control would ask.
  if (shownCaption_ == text) return;
  SetWindowTextW(hwnd_, text.c_str());
  shownCaption_ = text;
}

void ControlView::Subclass() {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
}

LRESULT CALLBACK ControlView::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<ControlView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!view) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The window goes; the view may outlive it, the procedure must not call into it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(view->original_));
    return CallWindowProcW(view->original_, hwnd, message, wParam, lParam);
  }
  return view->Subclassed(message, wParam, lParam);
}

LRESULT ControlView::Subclassed(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallOriginal(message, wParam, lParam);
}

LRESULT ControlView::CallOriginal(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(original_, hwnd_, message, wParam, lParam);
}

// --- Edit boxes ---

EditView::EditView(TMaskEdit& control, HWND parent, int id, FontCache& fonts)
    : ControlView(control, fonts), control_(control) {
  // No EM_LIMITTEXT: the program writes texts longer than the user may type.
  Create(L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent, id);
  Subclass();
  Refresh();
}

void EditView::Refresh() {
  PlaceAndStyle();
  ApplyImeMode();
  Show(control_.Text());
}

void EditView::ApplyImeMode() {
  if (imeShown_ == control_.ImeMode()) return;
  const bool first = !imeShown_.has_value();
  imeShown_ = control_.ImeMode();
  // A new box has the default input context already.
  if (first && *imeShown_ != TImeMode::Disable) return;
  // A numeric box has no input method at all; the others take the system's default.
  if (*imeShown_ == TImeMode::Disable) {
    ImmAssociateContextEx(hwnd_, nullptr, 0);
  } else {
    ImmAssociateContextEx(hwnd_, nullptr, IACE_DEFAULT);
  }
}

// A Japanese font gives an edit box wide margins of its own; the layout's 25-pixel boxes then
// show two of their three digits. One layout pixel before the text, as the Qt view has, and
// none after it: the caret after the third digit must stay inside the box, or the box scrolls
// to keep it in sight and "255" shows as "55" once typed.
void EditView::FontSet() {
  const WORD margin = static_cast<WORD>(Scaling()(1));
  SendMessageW(hwnd_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, 0));
}

std::wstring EditView::CurrentText() const { return WindowText(hwnd_); }

std::wstring EditView::Shown() const { return {shown_.Text().begin(), shown_.Text().end()}; }

void EditView::Show(const AnsiString& bytes) {
  if (bytes == shown_.Bytes() && CurrentText() == Shown()) return;
  shown_.Show(bytes);
  const std::wstring shown = Shown();
  if (CurrentText() == shown) return;
  // Where the user is typing, the caret stays where it was; elsewhere the start shows.
  DWORD start = 0, end = 0;
  if (GetFocus() == hwnd_) {
    SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    start = end = std::min<DWORD>(end, static_cast<DWORD>(shown.size()));
  }
  SetShownText(shown, start, end);
}

void EditView::SetShownText(const std::wstring& text, DWORD selStart, DWORD selEnd) {
  // The box's own EN_CHANGE for this write is no user's edit.
  refreshing_ = true;
  SetWindowTextW(hwnd_, text.c_str());
  SendMessageW(hwnd_, EM_SETSEL, selStart, selEnd);
  refreshing_ = false;
}

std::optional<AnsiString> EditView::ProposedBytes(const std::wstring& proposed) const {
  return shown_.Proposed(std::u16string(proposed.begin(), proposed.end()));
}

void EditView::Command(WORD code) {
  if (code == EN_CHANGE && !refreshing_) {
    UserEdited();
  } else if (code == EN_SETFOCUS) {
    if (TForm* form = control_.Owner()) form->UserFocused(&control_);
    if (control_.ImeMode() == TImeMode::Open) {
      if (HIMC context = ImmGetContext(hwnd_)) {
        ImmSetOpenStatus(context, TRUE);
        ImmReleaseContext(hwnd_, context);
      }
    }
  }
}

void EditView::UserEdited() {
  const std::wstring text = CurrentText();
  if (text == Shown()) return;
  const std::optional<AnsiString> bytes = ProposedBytes(text);
  if (!bytes || !control_.AcceptsTyped(*bytes)) {
    // Refused as the Qt view's validator refuses it: the box shows what it held before.
    SetShownText(Shown(), lastSelStart_, lastSelEnd_);
    return;
  }
  // A character that maps one way (U+00A5 -> 0x5C) now shows as what the box holds.
  Show(*bytes);
  control_.UserSetText(*bytes);
}

LRESULT EditView::Subclassed(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
    case WM_SETTEXT:
    case WM_IME_CHAR:
    case WM_IME_COMPOSITION:
      // Where the caret was before an edit, for putting it back if the edit is refused.
      if (!refreshing_) {
        SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&lastSelStart_),
                     reinterpret_cast<LPARAM>(&lastSelEnd_));
      }
      break;
    default:
      break;
  }
  return CallOriginal(message, wParam, lParam);
}

// --- Spinners ---

namespace {
// The Windows control's own position stays in the middle of its range, so that it never
// stops at an end; the headless spinner holds the real one.
constexpr int kUpDownMiddle = 50;
}  // namespace

SpinnerView::SpinnerView(TUpDown& control, HWND parent, int id, FontCache& fonts)
    : ControlView(control, fonts), control_(control) {
  Create(UPDOWN_CLASSW, 0, 0, parent, id);
  SendMessageW(hwnd_, UDM_SETRANGE32, 0, 2 * kUpDownMiddle);
  SendMessageW(hwnd_, UDM_SETPOS32, 0, kUpDownMiddle);
  Refresh();
}

void SpinnerView::Refresh() { PlaceAndStyle(); }

LRESULT SpinnerView::Notify(const NMHDR& header) {
  if (header.code != UDN_DELTAPOS) return 0;
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  if (change.iDelta != 0) {
    control_.UserStep(change.iDelta > 0 ? TUDBtnType::Next : TUDBtnType::Prev);
  }
  // Nonzero: the Windows control keeps its position.
  return TRUE;
}

// --- Labels ---

LabelView::LabelView(TLabel& control, HWND parent, int id, FontCache& fonts)
    : ControlView(control, fonts), control_(control) {
  // One line, cut at the label's edge, as the old library's labels and the Qt view's: a caption
  // wider than a fixed-width label never wraps onto a line nobody sees.
  Create(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, parent, id);
  Refresh();
}

void LabelView::Refresh() {
  const std::wstring text = ToWide(control_.Caption());
  ShowCaption(text);
  PlaceAndStyle();
  if (control_.AutoSize()) {
    // The caption's own size, as a label that sizes itself measures it (an empty one as a
    // space, which keeps its line height).
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, Font());
    const std::wstring measured = text.empty() ? std::wstring(L" ") : text;
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &rect,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    const Scale& scale = Scaling();
    PlaceAt(scale(control_.Left()), scale(control_.Top()), rect.right - rect.left,
            rect.bottom - rect.top);
  }
}

HBRUSH LabelView::ColorStatic(HDC dc) {
  SetTextColor(dc, RGB(0, 0, 0));
  // The window is button-face: an opaque label paints it, a transparent one lets it show.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  if (!control_.Opaque()) SetBkMode(dc, TRANSPARENT);
  return GetSysColorBrush(COLOR_BTNFACE);
}

// --- The line ---

ShapeView::ShapeView(TShape& control, HWND parent, int id, FontCache& fonts)
    : ControlView(control, fonts), control_(control) {
  Create(L"STATIC", SS_OWNERDRAW, 0, parent, id);
  Refresh();
}

void ShapeView::Refresh() { PlaceAndStyle(); }

void ShapeView::Draw(const DRAWITEMSTRUCT& item) {
  // The pen is one layout pixel wide, as the brush is scaled: one layout pixel high, the white
  // brush is covered by the black pen at any scale, a line.
  const RECT& all = item.rcItem;
  FillRect(item.hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const int pen = Scaling()(1);
  const RECT edges[] = {{all.left, all.top, all.right, all.top + pen},
                        {all.left, all.bottom - pen, all.right, all.bottom},
                        {all.left, all.top, all.left + pen, all.bottom},
                        {all.right - pen, all.top, all.right, all.bottom}};
  for (const RECT& edge : edges) FillRect(item.hDC, &edge, black);
}

// --- Category buttons ---

SpeedButtonView::SpeedButtonView(TSpeedButton& control, HWND parent, int id, FontCache& fonts)
    : ControlView(control, fonts), control_(control) {
  // A check box only for its pressed look; BS_CHECKBOX never checks itself.
  Create(L"BUTTON", BS_CHECKBOX | BS_PUSHLIKE | BS_CENTER | BS_VCENTER, 0, parent, id);
  Subclass();
  Refresh();
}

void SpeedButtonView::Refresh() {
  PlaceAndStyle();
  ShowCaption(ToWide(control_.Caption()));
  const WPARAM check = control_.Down() ? BST_CHECKED : BST_UNCHECKED;
  if (static_cast<WPARAM>(SendMessageW(hwnd_, BM_GETCHECK, 0, 0)) != check) {
    SendMessageW(hwnd_, BM_SETCHECK, check, 0);
  }
}

bool SpeedButtonView::Inside(LPARAM point) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  return PtInRect(&client, at) != FALSE;
}

LRESULT SpeedButtonView::Subclassed(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressing_ = true;
      SetCapture(hwnd_);
      SendMessageW(hwnd_, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (pressing_) SendMessageW(hwnd_, BM_SETSTATE, Inside(lParam) ? TRUE : FALSE, 0);
      return 0;
    case WM_LBUTTONUP: {
      if (!pressing_) return 0;
      pressing_ = false;
      const bool inside = Inside(lParam);
      ReleaseCapture();
      SendMessageW(hwnd_, BM_SETSTATE, FALSE, 0);
      if (inside) control_.UserClick();
      // The group may not have changed; the look is what the control holds.
      Refresh();
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (pressing_) {
        pressing_ = false;
        SendMessageW(hwnd_, BM_SETSTATE, FALSE, 0);
      }
      return 0;
    default:
      return CallOriginal(message, wParam, lParam);
  }
}

// --- Status bar ---

StatusBarView::StatusBarView(TStatusBar& control, HWND parent, int id, FontCache& fonts)
    : ControlView(control, fonts), control_(control) {
  // Placed by the window, not by itself; no size grip on a window of fixed size.
  Create(STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NOMOVEY, 0, parent, id);
  SendMessageW(hwnd_, SB_SIMPLE, TRUE, 0);
  Refresh();
}

void StatusBarView::Refresh() {
  if (HWND parent = GetParent(hwnd_)) {
    RECT client{};
    GetClientRect(parent, &client);
    Place(client.right, client.bottom);
  }
  if (HFONT font = Font(); reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)) != font) {
    // A window not on screen yet is painted whole when it is shown.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(hwnd_));
  }
  ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
  const std::wstring text = ToWide(control_.SimpleText());
  if (text != shownText_) {
    shownText_ = text;
    SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void StatusBarView::Place(int clientWidth, int clientHeight) {
  const int height = Scaling()(control_.Height() > 0 ? control_.Height() : kStatusBarHeight);
  PlaceAt(0, clientHeight - height, clientWidth, height);
}
