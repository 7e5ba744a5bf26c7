// The yardstick for the Windows editor's start-up time and memory: a bare Win32 window with as
// many controls of the same kinds as the editor's window (24 edit boxes, 23 up-down controls,
// 29 labels, a line, 7 push-like buttons in one group, a status bar in simple mode, the same
// menu bar, drawn by the window in a Japanese face), the same size and fonts at the display's
// DPI, and no program behind it. Timed by the same first-paint hook as tolvane95-edit-bench.exe.

// First: the other Windows headers need its types.
#include <windows.h>
// Then these.
#include <commctrl.h>

#include <cwchar>
#include <initializer_list>

namespace {

constexpr int kWidth = 400, kHeight = 400;
int dpi = 96;
HFONT menuFont = nullptr;

// The layout's pixels at the display's DPI.
int Scaled(int pixels) { return MulDiv(pixels, dpi, 96); }

HFONT MakeFont(const wchar_t* face, int pixels, int weight) {
  return CreateFontW(-Scaled(pixels), 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, HFONT font, DWORD exStyle = 0) {
  HWND hwnd =
      CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, Scaled(x), Scaled(y),
                      Scaled(w), Scaled(h), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The editor's menu font: the first Japanese UI face installed, at the system's menu size.
HFONT MakeMenuFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMenuFont;
  font.lfCharSet = SHIFTJIS_CHARSET;
  HDC screen = GetDC(nullptr);
  for (const wchar_t* face : {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic", L"IPAPGothic"}) {
    LOGFONTW wanted{};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    std::wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  return CreateFontIndirectW(&font);
}

// Every entry drawn by the window; its item data is its caption.
void Append(HMENU menu, UINT flags, UINT_PTR id, const wchar_t* caption) {
  AppendMenuW(menu, flags | MF_OWNERDRAW, id, caption);
}

HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  Append(file, 0, 1, L"開く(&O)...");
  Append(file, MF_GRAYED, 2, L"名前を付けて保存(&S)...");
  Append(file, 0, 3, L"終了(&X)");
  Append(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"ファイル(&F)");
  HMENU size = CreatePopupMenu();
  Append(size, MF_CHECKED, 4, L"Small Font(&S)");
  Append(size, 0, 5, L"Large Font(&L)");
  Append(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(size), L"サイズ(&W)");
  HMENU flags = CreatePopupMenu();
  Append(flags, 0, 6, L"使用可能にする(&N)...");
  Append(flags, 0, 7, L"クリア(&C)...");
  Append(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(flags), L"音楽＆ＣＧの指定(&M)");
  Append(bar, 0, 8, L"バージョン情報(&A)...");
  return bar;
}

void BuildControls(HWND window) {
  HFONT font = MakeFont(L"ＭＳ Ｐゴシック", 12, FW_NORMAL);
  HFONT heading = MakeFont(L"ＭＳ Ｐゴシック", 13, FW_NORMAL);
  static const wchar_t* const kNames[] = {L"ミルネ", L"カリサ", L"トヴァ", L"ネリエ", L"フルナ",
                                          L"ベスカ", L"ユラン", L"オルテ", L"ピルカ", L"マウラ",
                                          L"エニス", L"ソラネ", L"ラネア"};
  // 23 pairs: a label, an edit box and an up-down control each; six more labels, the name box.
  for (int i = 0; i < 23; ++i) {
    const int x = i < 13 ? 8 : 200;
    const int y = 8 + (i < 13 ? i : i - 13) * 24;
    Child(window, L"STATIC", i < 13 ? kNames[i] : L"項目", SS_LEFT, x, y + 3, 60, 16, font);
    HWND edit = Child(window, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, x + 64, y, 50, 21, font,
                      WS_EX_CLIENTEDGE);
    SendMessageW(edit, EM_SETLIMITTEXT, 3, 0);
    HWND spin = Child(window, UPDOWN_CLASSW, nullptr, UDS_ARROWKEYS, x + 114, y, 15, 21, font);
    SendMessageW(spin, UDM_SETRANGE32, 0, 255);
  }
  for (int i = 0; i < 6; ++i) {
    Child(window, L"STATIC", L"（日曜日）", SS_LEFT, 200, 250 + i * 18, 80, 16, heading);
  }
  Child(window, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, 8, 330, 140, 21, font, WS_EX_CLIENTEDGE);
  Child(window, L"STATIC", nullptr, SS_WHITERECT | WS_BORDER, 200, 245, 180, 2, font);
  static const wchar_t* const kCategories[] = {L"本", L"ｵﾙｺﾞｰﾙ", L"ｱｲﾃﾑ",  L"ｱｸｾｻﾘ",
                                               L"薬", L"ｲﾌｸ",    L"その他"};
  for (int i = 0; i < 7; ++i) {
    Child(window, L"BUTTON", kCategories[i],
          BS_AUTORADIOBUTTON | BS_PUSHLIKE | (i == 0 ? WS_GROUP : 0), 150 + (i % 4) * 60,
          290 + (i / 4) * 24, 58, 22, font);
  }
  HWND status = Child(window, STATUSCLASSNAMEW, nullptr, 0, 0, 0, 0, 0, font);
  SendMessageW(status, SB_SIMPLE, TRUE, 0);
  SendMessageW(status, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(L"ファイルを開きます"));
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      HDC dc = GetDC(hwnd);
      HGDIOBJ old = SelectObject(dc, menuFont);
      RECT text{};
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(item->itemData), -1, &text,
                DT_CALCRECT | DT_SINGLELINE);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      item->itemWidth = static_cast<UINT>(text.right + Scaled(30));
      item->itemHeight = static_cast<UINT>(text.bottom + Scaled(6));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const bool selected = item->itemState & ODS_SELECTED;
      FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
      SetBkMode(item->hDC, TRANSPARENT);
      SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      HGDIOBJ old = SelectObject(item->hDC, menuFont);
      RECT text = item->rcItem;
      DrawTextW(item->hDC, reinterpret_cast<const wchar_t*>(item->itemData), -1, &text,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      SelectObject(item->hDC, old);
      return TRUE;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"BareWindow";
  RegisterClassExW(&windowClass);

  HDC screen = GetDC(nullptr);
  dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  menuFont = MakeMenuFont();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - Scaled(kWidth)) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - Scaled(kHeight)) / 2;
  HWND window =
      CreateWindowExW(0, L"BareWindow", L"Tolvane for Windows95　エディタ", style, x, y,
                      Scaled(kWidth), Scaled(kHeight), nullptr, BuildMenu(), instance, nullptr);
  BuildControls(window);
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
