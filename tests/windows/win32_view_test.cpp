// The Win32 view over a real form, on a display: each control has its Windows control at the
// layout's place, what the form changes shows, and what the user does reaches the form.

#include <gtest/gtest.h>
// First: the other Windows headers need its types.
#include <windows.h>
// Then these.
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "services/cp932.h"
#include "services/windows/console.h"
#include "services/windows/windows_text.h"
#include "views/win32/dialog_runners.h"
#include "views/win32/main_window.h"
#include "views/win32/win32_host.h"
#include "widgets/application.h"
#include "windows/main_window_test_peer.h"

namespace {

std::wstring Wide(const char* utf8) { return Utf8ToWide(utf8).value(); }

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

RECT InParent(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

SIZE OuterSize(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A click of the left button in the middle of a child, as Windows delivers it.
void Click(HWND hwnd, int x, int y) {
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Pump();
}

// The display's DPI as a program unaware of any monitor's sees it: under Wine the prefix's
// LogPixels, for every window.
UINT DisplayDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return static_cast<UINT>(dpi);
}

// The character height of a child's font, in pixels.
int FontHeightOf(HWND hwnd) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
  return -font.lfHeight;
}

// Whether an edit box shows its whole text: from its first character on, and the last one
// inside the box.
bool ShowsWhole(HWND box) {
  const std::wstring text = TextOf(box);
  if (SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0) != 0) return false;
  if (text.empty()) return true;
  RECT client{};
  GetClientRect(box, &client);
  const LRESULT last = SendMessageW(box, EM_POSFROMCHAR, text.size() - 1, 0);
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
  SIZE lastSize{};
  GetTextExtentPoint32W(dc, &text.back(), 1, &lastSize);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return static_cast<short>(LOWORD(last)) + lastSize.cx <= client.right;
}

// In simple mode part 0 reads the one text.
std::wstring StatusText(HWND bar) {
  wchar_t text[512] = {};
  SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

class Win32ViewTest : public ::testing::Test {
 protected:
  Win32ViewTest() {
    form.Show();
    window.ShowCentred();
    Pump();
  }
  HWND Of(const TControl& control) const { return peer.WindowFor(&control); }

  // The layout's pixels on this display, as the Qt view scales them.
  const Scale scale{DisplayDpi()};
  TApplication application;
  EditorForm form{application, FormSettings::None};
  MainWindow window{form};
  MainWindowTestPeer peer{window};
};

TEST_F(Win32ViewTest, CaptionIsExactlyTheForms) {
  EXPECT_EQ(TextOf(window.Handle()), Wide("Tolvane for Windows95　エディタ"));
  form.SetCaption(Sjis("C:\\saves\\Flag01"));
  EXPECT_EQ(TextOf(window.Handle()), L"C:\\saves\\Flag01");
}

TEST_F(Win32ViewTest, OuterSizeIsTheSizeModesAndHeldAgainstOthers) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window.Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
  EXPECT_NE(style & WS_SYSMENU, 0u);
  // The modes' sizes at 100 %, scaled as everything else.
  const SIZE small = OuterSize(window.Handle());
  EXPECT_EQ(small.cx, scale(400));
  EXPECT_EQ(small.cy, scale(400));

  SendMessageW(window.Handle(), WM_COMMAND, peer.CommandIdFor(&form.LargeFontCommand), 0);
  SIZE large = OuterSize(window.Handle());
  EXPECT_EQ(large.cx, scale(490));
  EXPECT_EQ(large.cy, scale(500));

  // A size from outside goes to the form, whose rule puts the mode's size back.
  SetWindowPos(window.Handle(), nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  large = OuterSize(window.Handle());
  EXPECT_EQ(large.cx, scale(490));
  EXPECT_EQ(large.cy, scale(500));
  EXPECT_EQ(form.Width(), 490);
  EXPECT_EQ(form.Height(), 500);

  SendMessageW(window.Handle(), WM_COMMAND, peer.CommandIdFor(&form.SmallFontCommand), 0);
  EXPECT_EQ(OuterSize(window.Handle()).cx, scale(400));
  EXPECT_EQ(OuterSize(window.Handle()).cy, scale(400));
}

TEST_F(Win32ViewTest, TheWindowIsDrawnAtTheDisplaysDpi) {
  EXPECT_EQ(peer.Scaling().Dpi(), DisplayDpi());
  // The run asked for this DPI: it must be the one the window is drawn at.
  if (const char* asked = std::getenv("WINE_WINDOW_DPI")) {
    EXPECT_EQ(DisplayDpi(), static_cast<UINT>(std::atoi(asked)));
  }
  // Text heights are the layout's, scaled: the window font, the headings, the name box's.
  EXPECT_EQ(FontHeightOf(Of(form.HeroineFields[0].Edit)), scale(12));
  EXPECT_EQ(FontHeightOf(Of(*form.FindControl("DateHeading"))), scale(19));
  EXPECT_EQ(FontHeightOf(Of(form.NameEdit)), scale(11));
}

TEST_F(Win32ViewTest, EveryControlHasItsWindowsControlAtItsPlace) {
  RECT client{};
  GetClientRect(window.Handle(), &client);
  const RECT statusBar = InParent(Of(form.StatusBar));
  int edits = 0, spinners = 0, buttons = 0;
  for (TControl* control : form.Controls()) {
    SCOPED_TRACE(control->Name());
    HWND hwnd = Of(*control);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetParent(hwnd), window.Handle());
    const RECT at = InParent(hwnd);
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    EXPECT_EQ(visible, control->Visible());
    if (dynamic_cast<TStatusBar*>(control)) {
      EXPECT_EQ(ClassOf(hwnd), STATUSCLASSNAMEW);
      EXPECT_NE(SendMessageW(hwnd, SB_ISSIMPLE, 0, 0), 0);
      EXPECT_EQ(at.left, 0);
      EXPECT_EQ(at.right, client.right);
      EXPECT_EQ(at.bottom, client.bottom);
      EXPECT_EQ(at.bottom - at.top, scale(20));
      continue;
    }
    EXPECT_EQ(at.left, scale(control->Left()));
    EXPECT_EQ(at.top, scale(control->Top()));
    // Whole on view, above the status bar: nothing is cut off or out of reach.
    if (visible) {
      EXPECT_LE(at.right, client.right);
      EXPECT_LE(at.bottom, statusBar.top);
    }
    auto* label = dynamic_cast<TLabel*>(control);
    if (label && label->AutoSize()) {
      EXPECT_EQ(ClassOf(hwnd), L"Static");
      // Sized to its caption: wider than nothing, one line high.
      EXPECT_GT(at.right - at.left, 0);
      EXPECT_GE(at.bottom - at.top,
                scale(control->Font().Height > 0 ? control->Font().Height : 12));
      continue;
    }
    EXPECT_EQ(at.right - at.left, scale(control->Width()));
    EXPECT_EQ(at.bottom - at.top, scale(control->Height()));
    if (dynamic_cast<TMaskEdit*>(control)) {
      EXPECT_EQ(ClassOf(hwnd), L"Edit");
      ++edits;
    } else if (dynamic_cast<TUpDown*>(control)) {
      EXPECT_EQ(ClassOf(hwnd), UPDOWN_CLASSW);
      // Not attached to any box.
      EXPECT_EQ(SendMessageW(hwnd, UDM_GETBUDDY, 0, 0), 0);
      ++spinners;
    } else if (dynamic_cast<TSpeedButton*>(control)) {
      EXPECT_EQ(ClassOf(hwnd), L"Button");
      ++buttons;
    } else {
      EXPECT_EQ(ClassOf(hwnd), L"Static");
    }
  }
  EXPECT_EQ(edits, 24);
  EXPECT_EQ(spinners, 23);
  EXPECT_EQ(buttons, 7);
}

TEST_F(Win32ViewTest, TabGoesThroughTheBoxesInTheirOrder) {
  std::vector<const TMaskEdit*> expected = {&form.Month.Edit, &form.Day.Edit, &form.Hour.Edit,
                                            &form.Minute.Edit, &form.Money.Edit};
  for (const FieldPair& pair : form.HeroineFields) expected.push_back(&pair.Edit);
  for (const FieldPair& pair : form.ItemRows) expected.push_back(&pair.Edit);
  expected.push_back(&form.NameEdit);

  HWND at = Of(form.Month.Edit);
  for (size_t i = 1; i <= expected.size(); ++i) {
    at = GetNextDlgTabItem(window.Handle(), at, FALSE);
    // After the last box the first comes round again.
    EXPECT_EQ(at, Of(*expected[i % expected.size()])) << "stop " << i;
  }
}

// The children lie as the form stacks them, whatever order they were made in: the status bar
// over everything, each other control over those the form lists before it, except that the boxes
// follow one another in tab order.
TEST_F(Win32ViewTest, ChildrenAreStackedAsTheFormListsThem) {
  std::map<HWND, int> depth;  // 0 is the top
  int next = 0;
  for (HWND child = GetWindow(window.Handle(), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    depth[child] = next++;
  }
  const std::vector<TMaskEdit*> stops = form.TabStops();
  const auto isStop = [&](const TControl* control) {
    return std::find(stops.begin(), stops.end(), control) != stops.end();
  };
  EXPECT_EQ(depth.at(Of(form.StatusBar)), 0);
  for (size_t i = 1; i < stops.size(); ++i) {
    EXPECT_EQ(depth.at(Of(*stops[i])), depth.at(Of(*stops[i - 1])) + 1) << "stop " << i;
  }
  const TControl* below = nullptr;
  for (TControl* control : form.Controls()) {
    if (isStop(control) || control == &form.StatusBar || !Of(*control)) continue;
    if (below) {
      EXPECT_LT(depth.at(Of(*control)), depth.at(Of(*below))) << control->Name();
    }
    below = control;
  }
}

TEST_F(Win32ViewTest, TextFromTheProgramShowsWithoutASecondChange) {
  // The same writes on a form with no view raise exactly as many changes.
  TApplication bareApplication;
  EditorForm bare(bareApplication, FormSettings::None);
  struct Case {
    const char* name;
    TMaskEdit& edit;
    TMaskEdit& bareEdit;
    AnsiString text;
  };
  const std::vector<Case> cases = {
      {"in range", form.HeroineFields[0].Edit, bare.HeroineFields[0].Edit, "12"},
      {"clamped by the rule", form.HeroineFields[1].Edit, bare.HeroineFields[1].Edit, "300"},
      {"longer than typing allows", form.Money.Edit, bare.Money.Edit, "123456789"},
      {"not valid code page 932", form.NameEdit, bare.NameEdit, AnsiString("A\x81", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int changes = 0, bareChanges = 0;
    Connection count = c.edit.OnChange.Connect([&](TObject*) { ++changes; });
    Connection bareCount = c.bareEdit.OnChange.Connect([&](TObject*) { ++bareChanges; });
    c.edit.SetText(c.text);
    c.bareEdit.SetText(c.text);
    Pump();
    EXPECT_EQ(changes, bareChanges);
    EXPECT_EQ(c.edit.Text(), c.bareEdit.Text());
    EXPECT_EQ(TextOf(Of(c.edit)), Cp932ToWideLossy(c.edit.Text()));
  }
}

TEST_F(Win32ViewTest, TypingGoesToTheControlAndTheRulesAnswerComesBack) {
  HWND box = Of(form.HeroineFields[0].Edit);
  SetFocus(box);
  SendMessageW(box, WM_CHAR, L'7', 0);
  EXPECT_EQ(form.HeroineFields[0].Edit.Text(), "7");
  EXPECT_EQ(form.HeroineFields[0].Spin.Position(), 7);
  EXPECT_EQ(form.ActiveControl(), &form.HeroineFields[0].Edit);

  // Text from outside the keyboard counts as typed too; the clamp comes back into the box.
  SetWindowTextW(box, L"300");
  EXPECT_EQ(form.HeroineFields[0].Edit.Text(), "255");
  EXPECT_EQ(TextOf(box), L"255");

  // A fourth character is more than the box takes from the user: refused, the box unchanged.
  SendMessageW(box, EM_SETSEL, 3, 3);
  SendMessageW(box, WM_CHAR, L'1', 0);
  EXPECT_EQ(TextOf(box), L"255");
  EXPECT_EQ(form.HeroineFields[0].Edit.Text(), "255");
}

TEST_F(Win32ViewTest, TheNameTakesSixteenBytesOfCodePage932AndKeepsBytesItCannotShow) {
  HWND box = Of(form.NameEdit);
  form.NameEdit.SetText(AnsiString("\xEB\x40", 2));  // no character in code page 932
  ASSERT_EQ(TextOf(box), L"\xFFFD@");
  SendMessageW(box, EM_SETSEL, 2, 2);
  SendMessageW(box, WM_CHAR, L'x', 0);
  // What the user left alone keeps its exact bytes.
  EXPECT_EQ(form.NameEdit.Text(), AnsiString("\xEB\x40x", 3));

  form.NameEdit.SetText("");
  for (int i = 0; i < 9; ++i) {
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(i), i);
    SendMessageW(box, WM_CHAR, 0x3042, 0);  // あ, two bytes
  }
  EXPECT_EQ(form.NameEdit.Text().size(), 16u);
  EXPECT_EQ(TextOf(box), std::wstring(8, wchar_t{0x3042}));

  // é has no code page 932 form: refused, nothing changes.
  form.NameEdit.SetText("a");
  SendMessageW(box, EM_SETSEL, 1, 1);
  SendMessageW(box, WM_CHAR, 0x00E9, 0);
  EXPECT_EQ(form.NameEdit.Text(), "a");
  EXPECT_EQ(TextOf(box), L"a");
}

TEST_F(Win32ViewTest, AnArrowClickIsOneStepOfTheSpinner) {
  HWND spinner = Of(form.HeroineFields[11].Spin);  // steps of 7
  RECT rect{};
  GetClientRect(spinner, &rect);
  Click(spinner, rect.right / 2, rect.bottom / 4);
  EXPECT_EQ(form.HeroineFields[11].Spin.Position(), 7);
  EXPECT_EQ(form.HeroineFields[11].Edit.Text(), "7");
  EXPECT_EQ(TextOf(Of(form.HeroineFields[11].Edit)), L"7");
  Click(spinner, rect.right / 2, rect.bottom * 3 / 4);
  EXPECT_EQ(form.HeroineFields[11].Spin.Position(), 0);
  // At Min the down arrow moves nothing.
  Click(spinner, rect.right / 2, rect.bottom * 3 / 4);
  EXPECT_EQ(form.HeroineFields[11].Spin.Position(), 0);
  EXPECT_EQ(form.HeroineFields[11].Edit.Text(), "0");
}

TEST_F(Win32ViewTest, TheCategoryButtonsAreOneGroupAndNeverTakeTheFocus) {
  SetFocus(Of(form.Month.Edit));
  const auto checked = [&](int k) {
    return SendMessageW(Of(form.CategoryButtons[static_cast<size_t>(k)]), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
  };
  for (int k = 0; k < 7; ++k) EXPECT_FALSE(checked(k)) << k;
  for (int pressed : {2, 4, 4, 0}) {
    Click(Of(form.CategoryButtons[static_cast<size_t>(pressed)]), 5, 5);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(checked(k), k == pressed) << pressed << " " << k;
  }
  EXPECT_EQ(GetFocus(), Of(form.Month.Edit));
  // From code too.
  form.CategoryButtons[6].SetDown(true);
  EXPECT_TRUE(checked(6));
  EXPECT_FALSE(checked(0));
}

TEST_F(Win32ViewTest, MenuShowsCaptionsStatesAndCheckMarks) {
  HMENU bar = peer.MenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 4);
  wchar_t text[128] = {};
  GetMenuStringW(bar, 0, text, 128, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), Wide("ファイル(&F)"));
  GetMenuStringW(bar, 3, text, 128, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), Wide("バージョン情報(&A)..."));

  const auto state = [&](const TMenuItem& item) {
    return GetMenuState(bar, peer.CommandIdFor(&item), MF_BYCOMMAND);
  };
  EXPECT_NE(state(form.SaveAsCommand) & MF_GRAYED, 0u);
  EXPECT_EQ(state(form.OpenCommand) & MF_GRAYED, 0u);
  EXPECT_NE(state(form.SmallFontCommand) & MF_CHECKED, 0u);
  EXPECT_EQ(state(form.LargeFontCommand) & MF_CHECKED, 0u);

  SendMessageW(window.Handle(), WM_COMMAND, peer.CommandIdFor(&form.LargeFontCommand), 0);
  EXPECT_EQ(state(form.SmallFontCommand) & MF_CHECKED, 0u);
  EXPECT_NE(state(form.LargeFontCommand) & MF_CHECKED, 0u);
  form.SaveAsCommand.SetEnabled(true);
  EXPECT_EQ(state(form.SaveAsCommand) & MF_GRAYED, 0u);
}

TEST_F(Win32ViewTest, TheHighlightedEntrysHintShowsUntilTheMenuCloses) {
  HWND hwnd = window.Handle();
  HWND bar = Of(form.StatusBar);
  const auto select = [&](UINT itemOrIndex, WORD flags, HMENU menu) {
    SendMessageW(hwnd, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(itemOrIndex), flags),
                 reinterpret_cast<LPARAM>(menu));
  };
  EXPECT_EQ(StatusText(bar), L"");
  struct Case {
    const char* what;
    WORD itemOrIndex;
    WORD flags;
    HMENU menu;
    const char* hint;
  };
  const std::vector<Case> cases = {
      {"File > Open", static_cast<WORD>(peer.CommandIdFor(&form.OpenCommand)), MF_HILITE,
       peer.PopupFor(&form.FileMenu), "セーブデータファイルを開きます"},
      {"the File title", 0, MF_POPUP | MF_HILITE, peer.MenuBar(), ""},
      {"the Size title", 1, MF_POPUP | MF_HILITE, peer.MenuBar(),
       "画面プロパティでのフォントサイズを指定します"},
      {"Size > Large Font", static_cast<WORD>(peer.CommandIdFor(&form.LargeFontCommand)), MF_HILITE,
       peer.PopupFor(&form.SizeMenu), "フォントサイズが大きいフォントの時に指定します"},
      {"About", static_cast<WORD>(peer.CommandIdFor(&form.AboutCommand)), MF_HILITE, peer.MenuBar(),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(peer.CommandIdFor(&form.ExitCommand), MF_HILITE, peer.PopupFor(&form.FileMenu));
    select(c.itemOrIndex, c.flags, c.menu);
    EXPECT_EQ(form.Application().Hint(), Sjis(c.hint));
    EXPECT_EQ(form.StatusBar.SimpleText(), Sjis(c.hint));
    EXPECT_EQ(StatusText(bar), Wide(c.hint));
  }
  select(peer.CommandIdFor(&form.OpenCommand), MF_HILITE, peer.PopupFor(&form.FileMenu));
  select(0, 0xFFFF, nullptr);
  EXPECT_EQ(StatusText(bar), L"");
  select(peer.CommandIdFor(&form.OpenCommand), MF_HILITE, peer.PopupFor(&form.FileMenu));
  SendMessageW(hwnd, WM_EXITMENULOOP, FALSE, 0);
  EXPECT_EQ(StatusText(bar), L"");
}

TEST_F(Win32ViewTest, TheCloseButtonClosesTheFormOnce) {
  int closed = 0;
  window.SetOnClosed([&] { ++closed; });
  SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(IsWindowVisible(window.Handle()));
  SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(Win32ViewTest, TasksRunFromInsideTheLoopAndTheLoopEndsWithTheForm) {
  bool ran = false;
  window.PostTask([&] {
    ran = true;
    form.ExitCommand.UserClick();
  });
  Win32Host::PumpUntilClosed(window);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(form.Closed());
}

TEST_F(Win32ViewTest, TheMenuBarIsOneLineAcrossTheWindow) {
  HWND hwnd = window.Handle();
  HMENU bar = peer.MenuBar();
  RECT first{};
  ASSERT_TRUE(GetMenuItemRect(hwnd, bar, 0, &first));
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    SCOPED_TRACE(i);
    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(hwnd, bar, static_cast<UINT>(i), &item));
    EXPECT_EQ(item.top, first.top);
    EXPECT_EQ(item.bottom, first.bottom);
    EXPECT_LT(item.right, outer.right);
  }
  // The client area starts right below that one line.
  POINT clientTop{0, 0};
  ClientToScreen(hwnd, &clientTop);
  EXPECT_GE(clientTop.y, first.bottom);
  EXPECT_LT(clientTop.y - first.bottom, first.bottom - first.top);
}

TEST_F(Win32ViewTest, ANewDpiRescalesEverythingAndTakesTheSuggestedPlace) {
  HWND hwnd = window.Handle();
  const auto geometry = [&] {
    std::vector<RECT> rects;
    for (TControl* control : form.Controls()) rects.push_back(InParent(Of(*control)));
    return rects;
  };
  const auto barWidth = [&] {
    RECT last{}, first{};
    GetMenuItemRect(hwnd, peer.MenuBar(), 0, &first);
    GetMenuItemRect(hwnd, peer.MenuBar(), 3, &last);
    return last.right - first.left;
  };
  const std::vector<RECT> before = geometry();
  const int barBefore = barWidth();
  RECT outer{};
  GetWindowRect(hwnd, &outer);

  // 150 %, or 100 % where the display is at another scale already.
  const UINT other = scale.Dpi() == 96 ? 144 : 96;
  const Scale next(other);
  RECT suggested{outer.left + 8, outer.top + 6, outer.left + 8 + next(400),
                 outer.top + 6 + next(400)};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  RECT now{};
  GetWindowRect(hwnd, &now);
  EXPECT_TRUE(EqualRect(&now, &suggested));
  for (TControl* control : form.Controls()) {
    if (dynamic_cast<TStatusBar*>(control) || dynamic_cast<TLabel*>(control)) continue;
    SCOPED_TRACE(control->Name());
    const RECT at = InParent(Of(*control));
    EXPECT_EQ(at.left, next(control->Left()));
    EXPECT_EQ(at.top, next(control->Top()));
    EXPECT_EQ(at.right - at.left, next(control->Width()));
    EXPECT_EQ(at.bottom - at.top, next(control->Height()));
  }
  EXPECT_EQ(FontHeightOf(Of(form.HeroineFields[0].Edit)), next(12));
  EXPECT_EQ(FontHeightOf(Of(*form.FindControl("DateHeading"))), next(19));
  const RECT bar = InParent(Of(form.StatusBar));
  EXPECT_EQ(bar.bottom - bar.top, next(20));
  // The menu's entries are measured again in the font at the new scale.
  if (other > scale.Dpi()) {
    EXPECT_GT(barWidth(), barBefore);
  } else {
    EXPECT_LT(barWidth(), barBefore);
  }

  // And back: every control exactly where it stood.
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(scale.Dpi(), scale.Dpi()),
               reinterpret_cast<LPARAM>(&outer));
  Pump();
  GetWindowRect(hwnd, &now);
  EXPECT_TRUE(EqualRect(&now, &outer));
  const std::vector<RECT> after = geometry();
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_TRUE(EqualRect(&after[i], &before[i])) << form.Controls()[i]->Name();
  }
  EXPECT_EQ(barWidth(), barBefore);
}

// The menu as the window draws it: each entry in a Japanese face with a glyph for every
// character of every caption, also where the system's menu font has none (a plain prefix).
TEST_F(Win32ViewTest, TheMenuIsDrawnInAFaceThatHoldsEveryCharacter) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, peer.MenuFont());
  for (const MainWindowTestPeer::MenuEntry& entry : peer.MenuEntries()) {
    std::wstring caption = Cp932ToWideLossy(entry.item->Caption());
    SCOPED_TRACE(WideToUtf8(caption));
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    wchar_t text[128] = {};
    info.dwTypeData = text;
    info.cch = 128;
    ASSERT_TRUE(GetMenuItemInfoW(entry.parent, entry.position, TRUE, &info));
    EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
    // The caption stays the entry's text, for screen readers.
    EXPECT_EQ(std::wstring(text), caption);
    caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
    std::vector<WORD> glyphs(caption.size());
    ASSERT_NE(GetGlyphIndicesW(dc, caption.c_str(), static_cast<int>(caption.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    for (size_t i = 0; i < caption.size(); ++i) {
      EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << int{caption[i]};
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
}

// One entry drawn as Windows asks the window to, into a bitmap of the entry's measured size.
class DrawnEntry {
 public:
  DrawnEntry(const MainWindowTestPeer& peer, const MainWindowTestPeer::MenuEntry& entry,
             UINT state) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    GetMenuItemInfoW(entry.parent, entry.position, TRUE, &info);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = info.dwItemData;
    peer.MeasureMenuEntry(measure);
    width_ = static_cast<int>(measure.itemWidth) + 16;
    height_ = static_cast<int>(measure.itemHeight);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width_, height_);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hDC = dc_;
    draw.rcItem = {0, 0, width_, height_};
    draw.itemData = info.dwItemData;
    peer.DrawMenuEntry(draw);
  }
  ~DrawnEntry() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DrawnEntry(const DrawnEntry&) = delete;
  DrawnEntry& operator=(const DrawnEntry&) = delete;

  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // The darkest pixel's brightness (0 to 765) within columns [left, right).
  int Darkest(int left, int right) const {
    int darkest = 765;
    for (int y = 0; y < height_; ++y) {
      for (int x = left; x < std::min(right, width_); ++x)
        darkest = std::min(darkest, Brightness(At(x, y)));
    }
    return darkest;
  }
  int Width() const { return width_; }
  static int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

 private:
  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(Win32ViewTest, MenuEntriesShowTheirCheckMarkGreyStateAndHighlight) {
  const auto entryOf = [&](const TMenuItem& item) {
    for (const MainWindowTestPeer::MenuEntry& entry : peer.MenuEntries()) {
      if (entry.item == &item) return entry;
    }
    ADD_FAILURE() << "no entry";
    return MainWindowTestPeer::MenuEntry{};
  };
  // The check column, before the caption.
  const int column = scale(16);
  const DrawnEntry checked(peer, entryOf(form.SmallFontCommand), ODS_CHECKED);
  const DrawnEntry unchecked(peer, entryOf(form.LargeFontCommand), 0);
  EXPECT_LT(checked.Darkest(0, column), DrawnEntry::Brightness(GetSysColor(COLOR_MENU)) - 200);
  EXPECT_EQ(unchecked.Darkest(0, column), DrawnEntry::Brightness(GetSysColor(COLOR_MENU)));

  // A grey entry has nothing darker than the grey text colour; an enabled one has its ink.
  const int grey = DrawnEntry::Brightness(GetSysColor(COLOR_GRAYTEXT));
  const DrawnEntry greyed(peer, entryOf(form.SaveAsCommand), ODS_GRAYED);
  const DrawnEntry enabled(peer, entryOf(form.OpenCommand), 0);
  EXPECT_GE(greyed.Darkest(0, greyed.Width()), grey - 3);
  EXPECT_LT(enabled.Darkest(0, enabled.Width()), grey - 60);

  // The highlighted entry, on the bar as in a submenu, on the highlight colour.
  BOOL flat = FALSE;
  SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0);
  const COLORREF highlight = GetSysColor(flat ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT);
  const DrawnEntry selected(peer, entryOf(form.OpenCommand), ODS_SELECTED);
  const DrawnEntry title(peer, entryOf(form.FileMenu), ODS_SELECTED);
  EXPECT_EQ(selected.At(1, 1), highlight);
  EXPECT_EQ(title.At(1, 1), highlight);
  EXPECT_EQ(enabled.At(1, 1), GetSysColor(COLOR_MENU));
}

TEST_F(Win32ViewTest, AccessKeysReachTheEntriesWindowsDoesNotDraw) {
  HWND hwnd = window.Handle();
  const auto menuChar = [&](wchar_t key, HMENU menu) {
    return SendMessageW(hwnd, WM_MENUCHAR, MAKEWPARAM(key, MF_POPUP),
                        reinterpret_cast<LPARAM>(menu));
  };
  struct Case {
    wchar_t key;
    HMENU menu;
    LRESULT answer;
  };
  const std::vector<Case> cases = {
      {L'f', peer.MenuBar(), MAKELRESULT(0, MNC_EXECUTE)},
      {L'W', peer.MenuBar(), MAKELRESULT(1, MNC_EXECUTE)},
      {L'm', peer.MenuBar(), MAKELRESULT(2, MNC_EXECUTE)},
      {L'a', peer.MenuBar(), MAKELRESULT(3, MNC_EXECUTE)},
      {L'o', peer.PopupFor(&form.FileMenu), MAKELRESULT(0, MNC_EXECUTE)},
      {L'X', peer.PopupFor(&form.FileMenu), MAKELRESULT(2, MNC_EXECUTE)},
      {L'l', peer.PopupFor(&form.SizeMenu), MAKELRESULT(1, MNC_EXECUTE)},
      {L'c', peer.PopupFor(&form.MusicCgMenu), MAKELRESULT(1, MNC_EXECUTE)},
      // No such key in that menu.
      {L'o', peer.MenuBar(), MAKELRESULT(0, MNC_IGNORE)},
      {L'1', peer.PopupFor(&form.FileMenu), MAKELRESULT(0, MNC_IGNORE)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menuChar(c.key, c.menu), c.answer) << static_cast<char>(c.key);
  }
  EXPECT_EQ(AccessKey(L"a&&b&c"), L'C');
  EXPECT_EQ(AccessKey(L"a&&b"), 0);
}

// Typing into a narrow box: once the rule has rewritten what was typed, or took it as it was, a
// value that fits the box shows whole, not scrolled to keep the caret in sight.
TEST_F(Win32ViewTest, ATypedValueThatFitsItsBoxShowsWhole) {
  struct Case {
    const char* what;
    TMaskEdit& edit;
    std::wstring typed;
    std::wstring shown;
    bool pasted = false;  // at once, not key by key
  };
  const std::vector<Case> cases = {
      {"a heroine above 255", form.HeroineFields[0].Edit, L"300", L"255"},
      {"a heroine in range", form.HeroineFields[1].Edit, L"213", L"213"},
      {"the widest digits", form.HeroineFields[2].Edit, L"888", L"255"},
      {"a heroine at 255", form.HeroineFields[7].Edit, L"255", L"255"},
      {"the ninth heroine takes nine characters", form.HeroineFields[12].Edit, L"000000300",
       L"255"},

      {"money in hundreds, pasted", form.Money.Edit, L"123456", L"123400", true},
      {"a heroine above 255, pasted", form.HeroineFields[4].Edit, L"999", L"255", true},
      {"an item above 15", form.ItemRows[0].Edit, L"99", L"15"},
      {"the hour", form.Hour.Edit, L"23", L"23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND box = Of(c.edit);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    if (c.pasted) {
      SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.typed.c_str()));
    } else {
      for (wchar_t typed : c.typed) SendMessageW(box, WM_CHAR, typed, 0);
    }
    Pump();
    EXPECT_EQ(TextOf(box), c.shown);
    EXPECT_TRUE(ShowsWhole(box));
    // The caret stays where the typing left it.
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, c.shown.size());
  }
  // A value the program writes while the box has the focus, the caret at its end.
  HWND box = Of(form.HeroineFields[3].Edit);
  SetFocus(box);
  form.HeroineFields[3].Edit.SetText("254");
  SendMessageW(box, EM_SETSEL, 3, 3);
  form.HeroineFields[3].Edit.SetText("888");
  Pump();
  EXPECT_EQ(TextOf(box), L"255");
  EXPECT_TRUE(ShowsWhole(box));
}

TEST(Win32Dialogs, FilterAndFlags) {
  EXPECT_EQ(ToWin32Filter(Sjis("セーブデータ|Flag0?")),
            Wide("セーブデータ") + std::wstring(1, L'\0') + L"Flag0?" + std::wstring(2, L'\0'));
  EXPECT_EQ(ToWin32Filter(""), L"");
  const DWORD flags = Win32FileDialogRunner::Flags();
  EXPECT_EQ(flags & (OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST), 0u);
  EXPECT_NE(flags & OFN_NOCHANGEDIR, 0u);
}

TEST(Win32Host, ArgumentsFromTheWideCommandLineInUtf8) {
  const std::wstring path = Wide("C:\\セーブ\\Flag01");
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
  const wchar_t* const argv[] = {L"edit.exe", path.c_str(), L"x", lone, nullptr};
  const std::vector<std::string> arguments = Utf8Arguments(4, argv);
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[0], "C:\\セーブ\\Flag01");
  EXPECT_EQ(arguments[1], "x");
  EXPECT_EQ(arguments[2], "a\uFFFD");
}

}  // namespace
