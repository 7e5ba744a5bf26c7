#pragma once

// The main window: every control as a member named for what it holds, built from the layout
// table (which also keeps the old window's control names, one column of it), and the handlers
// that move values between the controls and the save. It runs and is tested with no display.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fields/field_table.h"
#include "resources/tables.h"
#include "savefile/save_image.h"
#include "services/ansi_string.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/forms.h"

// Where the window's settings come from: the settings store, and on a first start the game's
// folder in the Wine prefix; or nowhere, for a view that never shows the window (the command
// line), which then starts as a first start that finds no game folder and stores nothing.
enum class FormSettings { Stored, None };

// An edit box and the spinner beside it, editing one value: the spinner's position is the
// value, the box shows it in decimal. Made from its row of the field table, whose rule it follows.
struct FieldPair {
  FieldPair(TForm* owner, const FieldRow& row)
      : Edit(owner, std::string(row.box)), Spin(owner, std::string(row.spinner)), Rule(row.rule) {}
  TMaskEdit Edit;
  TUpDown Spin;
  FieldRule Rule;
};

// Controls numbered from 1 ("CategoryButton1", ...), each built where it stays.
template <typename T, size_t... I>
std::array<T, sizeof...(I)> NumberedControls(TForm* owner, const std::string& stem,
                                             std::index_sequence<I...>) {
  return {T(owner, stem + std::to_string(I + 1))...};
}
template <typename T, size_t N>
std::array<T, N> NumberedControls(TForm* owner, const std::string& stem) {
  return NumberedControls<T>(owner, stem, std::make_index_sequence<N>());
}

namespace editor_form_detail {

// Row `index` of the field table among the rows of its own kind (pairs, or boxes alone)...
constexpr size_t IndexAmongItsKind(size_t index) {
  size_t place = 0;
  for (size_t i = 0; i < index; ++i) {
    if (IsPair(kFieldTable[i]) == IsPair(kFieldTable[index])) ++place;
  }
  return place;
}
// ...and back: the table index of the `n`th pair, or of the `n`th box alone.
constexpr size_t NthOfKind(bool pair, size_t n) {
  for (size_t i = 0; i < kFieldTable.size(); ++i) {
    if (IsPair(kFieldTable[i]) == pair && n-- == 0) return i;
  }
  return kFieldTable.size();
}

// The controls of the field table's rows, made from it: the pairs and the boxes alone, each
// kind in table order, and every row's label.
template <size_t... I>
std::array<FieldPair, kFieldPairCount> MakePairs(TForm* owner, std::index_sequence<I...>) {
  return {FieldPair(owner, kFieldTable[NthOfKind(true, I)])...};
}
template <size_t... I>
std::array<TMaskEdit, kLoneBoxCount> MakeBoxes(TForm* owner, std::index_sequence<I...>) {
  return {TMaskEdit(owner, std::string(kFieldTable[NthOfKind(false, I)].box))...};
}
template <size_t... I>
std::array<TLabel, kFieldTable.size()> MakeLabels(TForm* owner, std::index_sequence<I...>) {
  return {TLabel(owner, std::string(kFieldTable[I].label))...};
}

}  // namespace editor_form_detail

// Where the field of `key` has its controls among the form's pairs, or its boxes alone.
consteval size_t PairIndex(std::string_view key) {
  return editor_form_detail::IndexAmongItsKind(FieldIndex(key));
}
consteval size_t LoneBoxIndex(std::string_view key) { return PairIndex(key); }

class EditorForm : public TForm {
 public:
  // Settings, message boxes and file dialogs come from `application`, which must outlive the form.
  explicit EditorForm(TApplication& application, FormSettings settings = FormSettings::Stored);
  ~EditorForm() override;

  // The headings, the weekday beside the date and the divider above the inventory.
  TLabel DateHeading{this, "DateHeading"};
  TLabel WeekdayLabel{this, "WeekdayLabel"};
  TLabel TimeHeading{this, "TimeHeading"};
  TLabel MoodHeading{this, "MoodHeading"};
  TShape Divider{this, "Divider"};
  TLabel ItemsHeading{this, "ItemsHeading"};

 private:
  // Every field's controls, made from the field table (fields/field_table.h).
  std::array<FieldPair, kFieldPairCount> pairs_ =
      editor_form_detail::MakePairs(this, std::make_index_sequence<kFieldPairCount>());
  std::array<TMaskEdit, kLoneBoxCount> boxes_ =
      editor_form_detail::MakeBoxes(this, std::make_index_sequence<kLoneBoxCount>());
  std::array<TLabel, kFieldTable.size()> labels_ =
      editor_form_detail::MakeLabels(this, std::make_index_sequence<kFieldTable.size()>());

 public:
  // The fields by what they hold: the date, the clock, the money and the name...
  FieldPair& Month = pairs_[PairIndex("month")];
  TLabel& MonthUnit = labels_[FieldIndex("month")];
  FieldPair& Day = pairs_[PairIndex("day")];
  TLabel& DayUnit = labels_[FieldIndex("day")];
  FieldPair& Hour = pairs_[PairIndex("hour")];
  TLabel& HourUnit = labels_[FieldIndex("hour")];
  FieldPair& Minute = pairs_[PairIndex("minute")];
  TLabel& MinuteUnit = labels_[FieldIndex("minute")];
  FieldPair& Money = pairs_[PairIndex("money")];
  TLabel& MoneyHeading = labels_[FieldIndex("money")];
  TMaskEdit& NameEdit = boxes_[LoneBoxIndex("name")];
  TLabel& NameHeading = labels_[FieldIndex("name")];

  // ...the heroines' moods, heroine k in entry k...
  std::span<FieldPair, kHeroineCount> HeroineFields{&pairs_[PairIndex("heroine1")], kHeroineCount};
  std::span<TLabel, kHeroineCount> HeroineLabels{&labels_[FieldIndex("heroine1")], kHeroineCount};

  // ...and the five rows of the item category on view.
  std::span<FieldPair, kRowsPerCategory> ItemRows{&pairs_[PairIndex("itemRow1")], kRowsPerCategory};
  std::span<TLabel, kRowsPerCategory> ItemLabels{&labels_[FieldIndex("itemRow1")],
                                                 kRowsPerCategory};

  // A row's controls: its pair (nullptr for a box alone), its box and its label.
  FieldPair* PairOf(const FieldRow& row);
  TMaskEdit& BoxOf(const FieldRow& row);
  TLabel& LabelOf(const FieldRow& row);

  // The inventory's category buttons.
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

  // Field pairs, calendar and clock (field_pairs.cpp): one handler each for every pair's
  // spinner step and text change, doing what the pair's rule in the field table says.
  void ApplySpinnerStep(FieldPair& pair);
  void ApplyTypedText(FieldPair& pair);
  void DayFollowsMonth();
  void UpdateWeekday();

  // Inventory categories (inventory.cpp).
  void SwitchCategory(int16_t category);
  void ShowCategory(int16_t category);
  void ShowAllItemRows();
  void StoreCategory(int16_t category);

  // The pairs as the old window numbered them (MaskEditN and UpDownN): the heroines first,
  // then the others in the field table's order, that is month, day, hour, minute, money and
  // the item rows.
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
