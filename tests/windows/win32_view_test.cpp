// The Win32 view over a real form, on a display: each control has its Windows control at the
// layout's place, what the form changes shows, and what the user does reaches the form.

#include <gtest/gtest.h>
// First: the other Windows headers need its types.
#include <windows.h>
// Then these.
#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "form/editor_form.h"
#include "widgets/application.h"
#include "services/windows/console.h"
#include "services/cp932.h"
#include "services/windows/windows_text.h"
#include "views/win32/dialog_runners.h"
#include "views/win32/main_window.h"
#include "views/win32/win32_host.h"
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
  const SIZE small = OuterSize(window.Handle());
  EXPECT_EQ(small.cx, 400);
  EXPECT_EQ(small.cy, 400);

  SendMessageW(window.Handle(), WM_COMMAND, peer.CommandIdFor(&form.LargeFontCommand), 0);
  SIZE large = OuterSize(window.Handle());
  EXPECT_EQ(large.cx, 490);
  EXPECT_EQ(large.cy, 500);

  // A size from outside goes to the form, whose rule puts the mode's size back.
  SetWindowPos(window.Handle(), nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  large = OuterSize(window.Handle());
  EXPECT_EQ(large.cx, 490);
  EXPECT_EQ(large.cy, 500);
  EXPECT_EQ(form.Width(), 490);
  EXPECT_EQ(form.Height(), 500);

  SendMessageW(window.Handle(), WM_COMMAND, peer.CommandIdFor(&form.SmallFontCommand), 0);
  EXPECT_EQ(OuterSize(window.Handle()).cx, 400);
  EXPECT_EQ(OuterSize(window.Handle()).cy, 400);
}

TEST_F(Win32ViewTest, EveryControlHasItsWindowsControlAtItsPlace) {
  RECT client{};
  GetClientRect(window.Handle(), &client);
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
      EXPECT_EQ(at.bottom - at.top, 20);
      continue;
    }
    EXPECT_EQ(at.left, control->Left());
    EXPECT_EQ(at.top, control->Top());
    auto* label = dynamic_cast<TLabel*>(control);
    if (label && label->AutoSize()) {
      EXPECT_EQ(ClassOf(hwnd), L"Static");
      // Sized to its caption: wider than nothing, one line high.
      EXPECT_GT(at.right - at.left, 0);
      EXPECT_GE(at.bottom - at.top, control->Font().Height > 0 ? control->Font().Height : 12);
      continue;
    }
    EXPECT_EQ(at.right - at.left, control->Width());
    EXPECT_EQ(at.bottom - at.top, control->Height());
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
      {"Size > Large Font", static_cast<WORD>(peer.CommandIdFor(&form.LargeFontCommand)),
       MF_HILITE, peer.PopupFor(&form.SizeMenu),
       "フォントサイズが大きいフォントの時に指定します"},
      {"About", static_cast<WORD>(peer.CommandIdFor(&form.AboutCommand)), MF_HILITE,
       peer.MenuBar(), ""},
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
