#pragma once

// The main window: every control as a member named for what it holds, built from the layout
// table (which also keeps the old window's control names, one column of it), and the handlers
// that move values between the controls and the save. It runs and is tested with no display.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "services/ansi_string.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/forms.h"
#include "resources/tables.h"
#include "savefile/save_image.h"

// Where the window's settings come from: the settings store, and on a first start the game's
// folder in the Wine prefix; or nowhere, for a view that never shows the window (the command
// line), which then starts as a first start that finds no game folder and stores nothing.
enum class FormSettings { Stored, None };

// How a pair turns a spinner step into text and typed text into its value: the rules are in
// fields/field_rules.h, bound to the pairs by the field table in editor_form.cpp.
enum class PairRule {
  Clamp,     // heroines and item counts: the spinner's range is the value's range
  Hundreds,  // money: the spinner counts hundreds, the box shows the amount
  Month,     // wraps round 1..12 (sentinels 0 and 13); the day's range follows it
  Day,       // wraps round 1..the month's days; the weekday follows the date
  Hour,      // wraps round 0..23
  Minute,    // wraps round 0..55, in the spinner's steps of 5
};

// An edit box and the spinner beside it, editing one value: the spinner's position is the
// value, the box shows it in decimal.
struct FieldPair {
  FieldPair(TForm* owner, const std::string& name)
      : Edit(owner, name + "Edit"), Spin(owner, name + "Spin") {}
  TMaskEdit Edit;
  TUpDown Spin;
  PairRule Rule = PairRule::Clamp;
};

// Controls numbered from 1 ("HeroineLabel1", ...), each built where it stays.
template <typename T, size_t... I>
std::array<T, sizeof...(I)> NumberedControls(TForm* owner, const std::string& stem,
                                             std::index_sequence<I...>) {
  return {T(owner, stem + std::to_string(I + 1))...};
}
template <typename T, size_t N>
std::array<T, N> NumberedControls(TForm* owner, const std::string& stem) {
  return NumberedControls<T>(owner, stem, std::make_index_sequence<N>());
}

class EditorForm : public TForm {
 public:
  // Settings, message boxes and file dialogs come from `application`, which must outlive the form.
  explicit EditorForm(TApplication& application, FormSettings settings = FormSettings::Stored);
  ~EditorForm() override;

  // The date, the clock and the money.
  TLabel DateHeading{this, "DateHeading"};
  FieldPair Month{this, "Month"};
  TLabel MonthUnit{this, "MonthUnit"};
  FieldPair Day{this, "Day"};
  TLabel DayUnit{this, "DayUnit"};
  TLabel WeekdayLabel{this, "WeekdayLabel"};
  TLabel TimeHeading{this, "TimeHeading"};
  FieldPair Hour{this, "Hour"};
  TLabel HourUnit{this, "HourUnit"};
  FieldPair Minute{this, "Minute"};
  TLabel MinuteUnit{this, "MinuteUnit"};
  TLabel MoneyHeading{this, "MoneyHeading"};
  FieldPair Money{this, "Money"};
  TLabel NameHeading{this, "NameHeading"};
  TMaskEdit NameEdit{this, "NameEdit"};

  // The heroines' moods, heroine k in entry k.
  TLabel MoodHeading{this, "MoodHeading"};
  std::array<TLabel, kHeroineCount> HeroineLabels =
      NumberedControls<TLabel, kHeroineCount>(this, "HeroineLabel");
  std::array<FieldPair, kHeroineCount> HeroineFields =
      NumberedControls<FieldPair, kHeroineCount>(this, "Heroine");

  // The inventory: the category buttons and the five rows of the category on view.
  TShape Divider{this, "Divider"};
  TLabel ItemsHeading{this, "ItemsHeading"};
  std::array<TLabel, kRowsPerCategory> ItemLabels =
      NumberedControls<TLabel, kRowsPerCategory>(this, "ItemLabel");
  std::array<FieldPair, kRowsPerCategory> ItemRows =
      NumberedControls<FieldPair, kRowsPerCategory>(this, "Item");
  std::array<TSpeedButton, kCategoryCount> CategoryButtons =
      NumberedControls<TSpeedButton, kCategoryCount>(this, "CategoryButton");

  TStatusBar StatusBar{this, "StatusBar"};

  // The menu and the dialogs.
  TMainMenu MainMenu{this, "MainMenu"};
  TMenuItem FileMenu{this, "FileMenu"};
  TMenuItem OpenCommand{this, "OpenCommand"};
  TMenuItem SaveAsCommand{this, "SaveAsCommand"};
  TMenuItem ExitCommand{this, "ExitCommand"};
  TMenuItem SizeMenu{this, "SizeMenu"};
  TMenuItem SmallFontCommand{this, "SmallFontCommand"};
  TMenuItem LargeFontCommand{this, "LargeFontCommand"};
  TMenuItem MusicCgMenu{this, "MusicCgMenu"};
  TMenuItem EnableAllCommand{this, "EnableAllCommand"};
  TMenuItem ClearAllCommand{this, "ClearAllCommand"};
  TMenuItem AboutCommand{this, "AboutCommand"};
  TOpenDialog OpenDialog{this, "OpenDialog"};
  TSaveDialog SaveDialog{this, "SaveDialog"};

  // Window, menu and settings (settings.cpp, editor_form.cpp).
  void LoadSettings(TObject* sender);
  void HoldWindowSize(TObject* sender);
  void StoreSettings(TObject* sender, TCloseAction& action);
  void ShowStatusHint(TObject* sender);
  void ExitProgram(TObject* sender);
  void ShowAbout(TObject* sender);
  void UseSmallFont(TObject* sender);
  void UseLargeFont(TObject* sender);

  // The file commands (open_command.cpp, save_as_command.cpp, flag_file_command.cpp).
  void OpenSave(TObject* sender);
  void SaveAs(TObject* sender);
  void EnableMusicAndCg(TObject* sender);
  void ClearMusicAndCg(TObject* sender);
  void RewriteFlagFile(uint8_t value);

  // Field pairs, calendar and clock (field_pairs.cpp): one handler each for every pair's spinner step
  // and text change, doing what the pair's rule in the field table says.
  void ApplySpinnerStep(FieldPair& pair);
  void ApplyTypedText(FieldPair& pair);
  void DayFollowsMonth();
  void UpdateWeekday();

  // Inventory categories (inventory.cpp).
  void SwitchCategory(int16_t category);
  void ShowCategory(int16_t category);
  void ShowAllItemRows();
  void StoreCategory(int16_t category);

  // The 23 pairs in the old window's order: heroines 1 to 13, month, day, hour, minute, money,
  // item rows 1 to 5.
  std::array<FieldPair*, kFieldPairCount> FieldPairs();

  // Window state.
  AnsiString SaveFileName;  // base name of the save last opened or saved
  AnsiString SaveFolder;    // folder the file dialogs open in
  SaveImage Image;          // the save as read and edited; held exactly while Save As is enabled

  // Editor state shared by opening, saving, the calendar and the inventory.
  bool SaveLoaded = false;
  bool ItemRowsLive = false;
  int16_t CurrentCategory = 0;
  int16_t WeekdayValue = 0;

 private:
  void ApplyLayout();
  void BindEvents();

  FormSettings settings_;
  // The form's handlers on its controls' events, and its watch on the application's hint;
  // they end with the form.
  std::vector<Connection> handlers_;
  Connection hintWatch_;
};
