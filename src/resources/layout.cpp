/*
 * Describes the editor's main window entirely as constant data: the window, a flat array of
 * control rows, the menu entries, two file dialogs and a stacking order by name. The accessor
 * functions below hand these out, and the form builds its controls, menu and dialogs from them.
 * HEROINE and ITEM_ROW each expand to a label, an edit box 4 px above the label's top, and a
 * spinner. CATEGORY_BUTTON expands to one button, and all three macros are undefined right after
 * the array. FontOf turns a row's font tag into a concrete font whose face name is converted to
 * code page 932 once.
 */
#include "resources/layout.h"

#include <array>

#include "services/cp932.h"

namespace {

using F = LayoutFont;
// Every numeric edit box turns the input method off through this constant. NameEdit, the one box
// for names, sets TImeMode::Open instead, and rows that set no ime keep the header's default of
// TImeMode::DontCare.
constexpr TImeMode kImeOff = TImeMode::Disable;

// Caption, client width and height, and the menu's name. The client height includes the status
// bar, which takes the bottom kStatusBarHeight px, so 416 - 20 = 396 px remain above it. The
// lowest other controls, the category buttons, end at 314 + 17 = 331. The widest rows, the
// right-hand spinners and the divider, end near 369 of the 522 px.
constexpr WindowLayout kWindow{"Tolvane for Windows95　エディタ", 522, 416, "MainMenu"};

// Heroine rows: label, edit box and spinner share a line; the right column starts at 280.
// Labels 1 and 2 have a fixed size (labelWidth > 0); the others size to their caption.
#define HEROINE(n, text, labelLeft, labelTop, labelWidth, labelHeight, editLeft, spinLeft,  \
                spinTop, spinWidth, spinStep, maxLen, order)                                \
  ControlLayout{.name = "HeroineLabel" #n,                                                  \
                .formName = "Label" #n,                                                     \
                .left = labelLeft,                                                          \
                .top = labelTop,                                                            \
                .width = labelWidth,                                                        \
                .height = labelHeight,                                                      \
                .caption = text,                                                            \
                .font = F::Unit,                                                            \
                .autoSize = (labelWidth) == 0},                                             \
      ControlLayout{.name = "Heroine" #n "Edit",                                            \
                    .formName = "MaskEdit" #n,                                              \
                    .left = editLeft,                                                       \
                    .top = (labelTop)-4,                                                    \
                    .width = 25,                                                            \
                    .height = 20,                                                           \
                    .maxLength = maxLen,                                                    \
                    .ime = kImeOff,                                                         \
                    .tabOrder = order},                                                     \
      ControlLayout {                                                                       \
    .name = "Heroine" #n "Spin", .formName = "UpDown" #n, .left = spinLeft, .top = spinTop, \
    .width = spinWidth, .height = 20, .min = 0, .max = 255, .increment = spinStep           \
  }

// Item rows: the name label, then the count pair 4 px higher.
#define ITEM_ROW(r, n, labelLeft, labelTop, editLeft, order)                            \
  ControlLayout{.name = "ItemLabel" #r,                                                 \
                .formName = "Label" #n,                                                 \
                .left = labelLeft,                                                      \
                .top = labelTop,                                                        \
                .font = F::Item,                                                        \
                .autoSize = true},                                                      \
      ControlLayout{.name = "Item" #r "Edit",                                           \
                    .formName = "MaskEdit" #n,                                          \
                    .left = editLeft,                                                   \
                    .top = (labelTop)-4,                                                \
                    .width = 25,                                                        \
                    .height = 20,                                                       \
                    .maxLength = 2,                                                     \
                    .ime = kImeOff,                                                     \
                    .tabOrder = order},                                                 \
      ControlLayout {                                                                   \
    .name = "Item" #r "Spin", .formName = "UpDown" #n, .left = (editLeft) + 24,         \
    .top = (labelTop)-4, .width = 16, .height = 20, .min = 0, .max = 15, .increment = 1 \
  }

// One speed button per item category, in a row at top 314. Each is 48 px wide and the lefts step
// by 48 (28, 76, ..., 316), so neighbours touch edge to edge and the seventh ends at 364. All
// seven share groupIndex 1, which ties them into one group. Their captions come in the same order
// as the categories in ItemNames.
#define CATEGORY_BUTTON(n, x, text)                                                                \
  ControlLayout {                                                                                  \
    .name = "CategoryButton" #n, .formName = "SpeedButton" #n, .left = x, .top = 314, .width = 48, \
    .height = 17, .caption = text, .groupIndex = 1                                                 \
  }

// The rows the form builds, 85 in all: 6 headings, 16 date, time, money, weekday and name rows, 13
// heroine rows of 3, the divider, 5 item rows of 3, 7 buttons and the status bar. kStackingOrder
// lists the same 85 names, so a control added here needs its name there and that array's declared
// size raised; a shorter list leaves empty views. Tab order runs month 0, day 1, hour 2, minute 3,
// money 4, heroines 5 to 17 down the left column then the right, items 18 to 22 in reading order,
// and the name box 23.
const std::array kControls = {
    // Section headings.
    ControlLayout{.name = "DateHeading",
                  .formName = "Label00",
                  .left = 16,
                  .top = 8,
                  .caption = "日付",
                  .font = F::Heading,
                  .autoSize = true},
    ControlLayout{.name = "TimeHeading",
                  .formName = "Label01",
                  .left = 16,
                  .top = 80,
                  .caption = "時刻",
                  .font = F::Heading,
                  .autoSize = true},
    ControlLayout{.name = "MoneyHeading",
                  .formName = "Label18",
                  .left = 16,
                  .top = 144,
                  .caption = "所持金",
                  .font = F::Heading,
                  .autoSize = true},
    ControlLayout{.name = "NameHeading",
                  .formName = "Label05",
                  .left = 16,
                  .top = 176,
                  .caption = "名前",
                  .font = F::Heading,
                  .autoSize = true},
    ControlLayout{.name = "MoodHeading",
                  .formName = "Label04",
                  .left = 160,
                  .top = 8,
                  .caption = "気分値",
                  .font = F::Heading,
                  .autoSize = true},
    ControlLayout{.name = "ItemsHeading",
                  .formName = "Label02",
                  .left = 16,
                  .top = 216,
                  .caption = "持ち物",
                  .font = F::Heading,
                  .autoSize = true},

    // Date, time and money.
    ControlLayout{.name = "MonthEdit",
                  .formName = "MaskEdit14",
                  .left = 29,
                  .top = 32,
                  .width = 25,
                  .height = 20,
                  .maxLength = 2,
                  .ime = kImeOff,
                  .tabOrder = 0},
    ControlLayout{.name = "MonthSpin",
                  .formName = "UpDown14",
                  .left = 56,
                  .top = 32,
                  .width = 16,
                  .height = 20,
                  .min = 0,
                  .max = 13,
                  .increment = 1},
    ControlLayout{.name = "MonthUnit",
                  .formName = "Label14",
                  .left = 70,
                  .top = 36,
                  .caption = "月",
                  .font = F::Unit,
                  .autoSize = true},
    ControlLayout{.name = "DayEdit",
                  .formName = "MaskEdit15",
                  .left = 88,
                  .top = 32,
                  .width = 25,
                  .height = 20,
                  .maxLength = 2,
                  .ime = kImeOff,
                  .tabOrder = 1},
    ControlLayout{.name = "DaySpin",
                  .formName = "UpDown15",
                  .left = 112,
                  .top = 32,
                  .width = 16,
                  .height = 20,
                  .min = 0,
                  .max = 32,
                  .increment = 1},
    ControlLayout{.name = "DayUnit",
                  .formName = "Label15",
                  .left = 128,
                  .top = 36,
                  .caption = "日",
                  .font = F::Unit,
                  .autoSize = true},
    ControlLayout{.name = "HourEdit",
                  .formName = "MaskEdit16",
                  .left = 32,
                  .top = 104,
                  .width = 25,
                  .height = 20,
                  .maxLength = 2,
                  .ime = kImeOff,
                  .tabOrder = 2},
    ControlLayout{.name = "HourSpin",
                  .formName = "UpDown16",
                  .left = 56,
                  .top = 104,
                  .width = 16,
                  .height = 20,
                  .min = -1,
                  .max = 24,
                  .increment = 1},
    ControlLayout{.name = "HourUnit",
                  .formName = "Label16",
                  .left = 72,
                  .top = 108,
                  .caption = "時",
                  .font = F::Unit,
                  .autoSize = true},
    ControlLayout{.name = "MinuteEdit",
                  .formName = "MaskEdit17",
                  .left = 88,
                  .top = 104,
                  .width = 25,
                  .height = 20,
                  .maxLength = 2,
                  .ime = kImeOff,
                  .tabOrder = 3},
    ControlLayout{.name = "MinuteSpin",
                  .formName = "UpDown17",
                  .left = 112,
                  .top = 104,
                  .width = 16,
                  .height = 20,
                  .min = -1,
                  .max = 56,
                  .increment = 5},
    ControlLayout{.name = "MinuteUnit",
                  .formName = "Label17",
                  .left = 128,
                  .top = 108,
                  .caption = "分",
                  .font = F::Unit,
                  .autoSize = true},
    ControlLayout{.name = "MoneyEdit",
                  .formName = "MaskEdit18",
                  .left = 88,
                  .top = 144,
                  .width = 57,
                  .height = 20,
                  .maxLength = 6,
                  .ime = kImeOff,
                  .tabOrder = 4},
    ControlLayout{.name = "MoneySpin",
                  .formName = "UpDown18",
                  .left = 144,
                  .top = 144,
                  .width = 16,
                  .height = 20,
                  .min = 0,
                  .max = 9999,
                  .increment = 1},
    ControlLayout{.name = "WeekdayLabel",
                  .formName = "Label03",
                  .left = 88,
                  .top = 56,
                  .autoSize = true,
                  .opaque = true},
    ControlLayout{.name = "NameEdit",
                  .formName = "MaskEdit00",
                  .left = 66,
                  .top = 176,
                  .width = 94,
                  .height = 19,
                  .font = F::Name,
                  .maxLength = 16,
                  .ime = TImeMode::Open,
                  .tabOrder = 23},

    // Heroine values: seven on the left, six on the right.
    HEROINE(1, "ミルネ", 176, 36, 41, 16, 224, 248, 33, 17, 1, 3, 5),
    HEROINE(2, "カリサ", 176, 60, 41, 17, 224, 248, 57, 16, 1, 3, 6),
    HEROINE(3, "トヴァ", 176, 84, 0, 0, 224, 248, 80, 16, 1, 3, 7),
    HEROINE(4, "ネリエ", 176, 108, 0, 0, 224, 248, 104, 16, 1, 3, 8),
    HEROINE(5, "フルナ", 176, 132, 0, 0, 224, 248, 128, 16, 1, 3, 9),
    HEROINE(6, "ベスカ", 176, 156, 0, 0, 224, 248, 152, 16, 1, 3, 10),
    HEROINE(7, "ユラン", 176, 180, 0, 0, 224, 248, 176, 16, 1, 3, 11),
    HEROINE(8, "オルテ", 280, 36, 0, 0, 328, 352, 32, 16, 1, 3, 12),
    HEROINE(9, "ピルカ", 280, 60, 0, 0, 328, 352, 56, 16, 1, 3, 13),
    HEROINE(10, "マウラ", 280, 84, 0, 0, 328, 352, 80, 16, 1, 3, 14),
    HEROINE(11, "エニス", 280, 108, 0, 0, 328, 352, 104, 16, 1, 3, 15),
    HEROINE(12, "ソラネ", 280, 132, 0, 0, 328, 353, 128, 16, 7, 3, 16),
    HEROINE(13, "ラネア", 280, 156, 0, 0, 328, 353, 152, 16, 1, 9, 17),

    ControlLayout{
        .name = "Divider", .formName = "Shape", .left = 13, .top = 208, .width = 356, .height = 1},

    // Inventory: five item rows in reading order, then the category buttons.
    ITEM_ROW(1, 19, 32, 240, 144, 18),
    ITEM_ROW(2, 20, 208, 240, 320, 19),
    ITEM_ROW(3, 21, 32, 264, 144, 20),
    ITEM_ROW(4, 22, 208, 264, 320, 21),
    ITEM_ROW(5, 23, 32, 288, 144, 22),
    CATEGORY_BUTTON(1, 28, "本"),
    CATEGORY_BUTTON(2, 76, "ｵﾙｺﾞｰﾙ"),
    CATEGORY_BUTTON(3, 124, "ｱｲﾃﾑ"),
    CATEGORY_BUTTON(4, 172, "ｱｸｾｻﾘ"),
    CATEGORY_BUTTON(5, 220, "薬"),
    CATEGORY_BUTTON(6, 268, "ｲﾌｸ"),
    CATEGORY_BUTTON(7, 316, "その他"),

    ControlLayout{.name = "StatusBar", .formName = "StatusBar", .height = kStatusBarHeight},
};

#undef HEROINE
#undef ITEM_ROW
#undef CATEGORY_BUTTON

// Menu entries in display order. A non-empty parent names another row's name, and an empty one
// puts the entry on the menu bar, which gives four top-level menus: file, size, music and CG, and
// about. SaveAsCommand starts disabled. The two font-size commands share groupIndex 1, and
// SmallFontCommand alone starts checked. An '&' in a caption marks the letter after it as the
// entry's access key.
const std::array kMenu = {
    MenuLayout{.name = "FileMenu", .formName = "F1", .parent = "", .caption = "ファイル(&F)"},
    MenuLayout{.name = "OpenCommand",
               .formName = "KO1",
               .parent = "FileMenu",
               .caption = "開く(&O)...",
               .hint = "セーブデータファイルを開きます"},
    MenuLayout{.name = "SaveAsCommand",
               .formName = "KS1",
               .parent = "FileMenu",
               .caption = "名前を付けて保存(&S)...",
               .hint = "現在のデータに名前を付けて保存します",
               .enabled = false},
    MenuLayout{.name = "ExitCommand",
               .formName = "KX1",
               .parent = "FileMenu",
               .caption = "終了(&X)",
               .hint = "プログラムを終了します"},
    MenuLayout{.name = "SizeMenu",
               .formName = "KS2",
               .parent = "",
               .caption = "サイズ(&W)",
               .hint = "画面プロパティでのフォントサイズを指定します"},
    MenuLayout{.name = "SmallFontCommand",
               .formName = "SmallFont",
               .parent = "SizeMenu",
               .caption = "Small Font(&S)",
               .hint = "フォントサイズが小さいフォントの時に指定します",
               .checked = true,
               .groupIndex = 1},
    MenuLayout{.name = "LargeFontCommand",
               .formName = "LargeFont",
               .parent = "SizeMenu",
               .caption = "Large Font(&L)",
               .hint = "フォントサイズが大きいフォントの時に指定します",
               .groupIndex = 1},
    MenuLayout{.name = "MusicCgMenu",
               .formName = "KM1",
               .parent = "",
               .caption = "音楽＆ＣＧの指定(&M)",
               .hint = "音楽＆ＣＧモードの指定をします"},
    MenuLayout{.name = "EnableAllCommand",
               .formName = "KONN1",
               .parent = "MusicCgMenu",
               .caption = "使用可能にする(&N)...",
               .hint = "音楽室使用とすべてのキャラのＣＧを見られるようにします"},
    MenuLayout{.name = "ClearAllCommand",
               .formName = "KC1",
               .parent = "MusicCgMenu",
               .caption = "クリア(&C)...",
               .hint = "データをクリアします"},
    MenuLayout{.name = "AboutCommand",
               .formName = "KA1",
               .parent = "",
               .caption = "バージョン情報(&A)..."},
};

// The open and save dialogs share one filter, written as a description, a '|', then a file
// pattern. The '?' in that pattern stands for any single character.
const std::array kDialogs = {
    DialogLayout{"OpenDialog", "セーブデータ|Flag0?"},
    DialogLayout{"SaveDialog", "セーブデータ|Flag0?"},
};

// The order in which the old window declared its controls, which is the order they are stacked
// in (later ones on top).
constexpr std::array<std::string_view, 85> kStackingOrder = {
    "Heroine1Spin",    "HeroineLabel1",   "HeroineLabel3",   "HeroineLabel4",   "HeroineLabel5",
    "HeroineLabel6",   "HeroineLabel7",   "HeroineLabel8",   "HeroineLabel9",   "HeroineLabel2",
    "HeroineLabel10",  "HeroineLabel11",  "HeroineLabel12",  "Heroine2Spin",    "Heroine3Spin",
    "Heroine4Spin",    "Heroine5Spin",    "Heroine6Spin",    "Heroine7Spin",    "Heroine8Spin",
    "Heroine9Spin",    "Heroine10Spin",   "Heroine11Spin",   "Heroine12Spin",   "HeroineLabel13",
    "Divider",         "MonthUnit",       "DayUnit",         "DaySpin",         "HourUnit",
    "HourSpin",        "MinuteUnit",      "MinuteSpin",      "MoneyHeading",    "MoneySpin",
    "ItemLabel1",      "Item1Spin",       "ItemLabel2",      "Item2Spin",       "ItemLabel3",
    "Item3Spin",       "Heroine1Edit",    "Heroine2Edit",    "Heroine3Edit",    "Heroine4Edit",
    "Heroine5Edit",    "Heroine6Edit",    "Heroine7Edit",    "Heroine8Edit",    "Heroine9Edit",
    "Heroine10Edit",   "Heroine11Edit",   "Heroine12Edit",   "Heroine13Edit",   "MonthEdit",
    "DayEdit",         "HourEdit",        "MinuteEdit",      "MoneyEdit",       "Item1Edit",
    "Item2Edit",       "Item3Edit",       "Heroine13Spin",   "MonthSpin",       "StatusBar",
    "MoodHeading",     "DateHeading",     "TimeHeading",     "ItemsHeading",    "WeekdayLabel",
    "ItemLabel4",      "Item4Edit",       "Item4Spin",       "ItemLabel5",      "Item5Edit",
    "Item5Spin",       "CategoryButton1", "CategoryButton2", "CategoryButton3", "CategoryButton4",
    "CategoryButton5", "CategoryButton6", "CategoryButton7", "NameEdit",        "NameHeading",
};

}  // namespace

// These accessors return a reference and spans over the namespace-scope objects above, which live
// for the whole program, so callers may keep them. For the three arrays without a written size,
// std::array deduces the size from the braces, so each span's length is simply the number of rows
// listed.
const WindowLayout& MainWindowLayout() { return kWindow; }
// Bottom first, so a later name is drawn over an earlier one where they overlap. For example,
// ITEM_ROW puts Item1Spin at 144 + 24 = 168, inside Item1Edit's 144 to 168. Item1Edit comes later
// in the list, so it covers that one-pixel column.
std::span<const std::string_view> MainWindowStackingOrder() { return kStackingOrder; }
std::span<const ControlLayout> MainWindowControls() { return kControls; }
std::span<const MenuLayout> MainWindowMenu() { return kMenu; }
std::span<const DialogLayout> MainWindowDialogs() { return kDialogs; }

// Returns the face, pixel size and style the header lists for each tag. Item and Window set no
// values of their own: they break out of the switch to the 12 px regular kPGothic font at the end,
// as does any value outside the enumerators. Because every enumerator is listed, a compiler that
// warns on unhandled enumerators will flag a newly added tag.
TFont FontOf(LayoutFont font) {
  // These are function-local statics, so each face name is converted with Sjis on the first call
  // only. The language makes that first initialisation happen once even if several threads enter
  // at the same time, and later calls reuse the converted strings.
  static const AnsiString kPGothic = Sjis("ＭＳ Ｐゴシック");
  static const AnsiString kGothic = Sjis("ＭＳ ゴシック");
  switch (font) {
    // Heading is used only by the six section headings.
    case LayoutFont::Heading:
      return TFont{kPGothic, 19, TFontStyle::Bold};
    // Unit is used by the date and time unit labels and, through HEROINE, by all thirteen heroine
    // labels.
    case LayoutFont::Unit:
      return TFont{kPGothic, 13, TFontStyle::Regular};
    // Name is the only tag that uses kGothic, and only NameEdit names it.
    case LayoutFont::Name:
      return TFont{kGothic, 11, TFontStyle::Regular};
    case LayoutFont::Item:
    case LayoutFont::Window:
      break;
  }
  // Window and Item both end here; a row that names no font gets Window by default in
  // ControlLayout.
  return TFont{kPGothic, 12, TFontStyle::Regular};
}
