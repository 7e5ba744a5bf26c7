#pragma once

// The main window: every control as a named member, in the order the window declares
// them, and one handler per event. The handlers live in the folder of the subsystem they
// belong to (savefile/, editor/); this class runs and is tested with no display.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ansi_string.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "resources/tables.h"

// Where the window's settings come from: the settings store, and on a first start the game's
// folder in the Wine prefix; or nowhere, for a view that never shows the window (the command
// line), which then starts as a first start that finds no game folder and stores nothing.
enum class FormSettings { Stored, None };

class TForm1 : public TForm {
 public:
  explicit TForm1(FormSettings settings = FormSettings::Stored);
  ~TForm1() override;

  // Controls and components.
  TOpenDialog OpenDialog{this, "OpenDialog"};
  TUpDown UpDown1{this, "UpDown1"};
  TLabel Label1{this, "Label1"};
  TLabel Label3{this, "Label3"};
  TLabel Label4{this, "Label4"};
  TLabel Label5{this, "Label5"};
  TLabel Label6{this, "Label6"};
  TLabel Label7{this, "Label7"};
  TLabel Label8{this, "Label8"};
  TLabel Label9{this, "Label9"};
  TLabel Label2{this, "Label2"};
  TLabel Label10{this, "Label10"};
  TLabel Label11{this, "Label11"};
  TLabel Label12{this, "Label12"};
  TUpDown UpDown2{this, "UpDown2"};
  TUpDown UpDown3{this, "UpDown3"};
  TUpDown UpDown4{this, "UpDown4"};
  TUpDown UpDown5{this, "UpDown5"};
  TUpDown UpDown6{this, "UpDown6"};
  TUpDown UpDown7{this, "UpDown7"};
  TUpDown UpDown8{this, "UpDown8"};
  TUpDown UpDown9{this, "UpDown9"};
  TUpDown UpDown10{this, "UpDown10"};
  TUpDown UpDown11{this, "UpDown11"};
  TUpDown UpDown12{this, "UpDown12"};
  TLabel Label13{this, "Label13"};
  TShape Shape{this, "Shape"};
  TLabel Label14{this, "Label14"};
  TLabel Label15{this, "Label15"};
  TUpDown UpDown15{this, "UpDown15"};
  TLabel Label16{this, "Label16"};
  TUpDown UpDown16{this, "UpDown16"};
  TLabel Label17{this, "Label17"};
  TUpDown UpDown17{this, "UpDown17"};
  TLabel Label18{this, "Label18"};
  TUpDown UpDown18{this, "UpDown18"};
  TLabel Label19{this, "Label19"};
  TUpDown UpDown19{this, "UpDown19"};
  TLabel Label20{this, "Label20"};
  TUpDown UpDown20{this, "UpDown20"};
  TSaveDialog SaveDialog{this, "SaveDialog"};
  TLabel Label21{this, "Label21"};
  TUpDown UpDown21{this, "UpDown21"};
  TMainMenu MainMenu1{this, "MainMenu1"};
  TMenuItem F1{this, "F1"};
  TMenuItem KO1{this, "KO1"};
  TMenuItem KS1{this, "KS1"};
  TMenuItem KX1{this, "KX1"};
  TMenuItem KS2{this, "KS2"};
  TMenuItem SmallFont{this, "SmallFont"};
  TMenuItem LargeFont{this, "LargeFont"};
  TMaskEdit MaskEdit1{this, "MaskEdit1"};
  TMaskEdit MaskEdit2{this, "MaskEdit2"};
  TMaskEdit MaskEdit3{this, "MaskEdit3"};
  TMaskEdit MaskEdit4{this, "MaskEdit4"};
  TMaskEdit MaskEdit5{this, "MaskEdit5"};
  TMaskEdit MaskEdit6{this, "MaskEdit6"};
  TMaskEdit MaskEdit7{this, "MaskEdit7"};
  TMaskEdit MaskEdit8{this, "MaskEdit8"};
  TMaskEdit MaskEdit9{this, "MaskEdit9"};
  TMaskEdit MaskEdit10{this, "MaskEdit10"};
  TMaskEdit MaskEdit11{this, "MaskEdit11"};
  TMaskEdit MaskEdit12{this, "MaskEdit12"};
  TMaskEdit MaskEdit13{this, "MaskEdit13"};
  TMaskEdit MaskEdit14{this, "MaskEdit14"};
  TMaskEdit MaskEdit15{this, "MaskEdit15"};
  TMaskEdit MaskEdit16{this, "MaskEdit16"};
  TMaskEdit MaskEdit17{this, "MaskEdit17"};
  TMaskEdit MaskEdit18{this, "MaskEdit18"};
  TMaskEdit MaskEdit19{this, "MaskEdit19"};
  TMaskEdit MaskEdit20{this, "MaskEdit20"};
  TMaskEdit MaskEdit21{this, "MaskEdit21"};
  TMenuItem KM1{this, "KM1"};
  TMenuItem KA1{this, "KA1"};
  TMenuItem KONN1{this, "KONN1"};
  TMenuItem KC1{this, "KC1"};
  TUpDown UpDown13{this, "UpDown13"};
  TUpDown UpDown14{this, "UpDown14"};
  TStatusBar StatusBar{this, "StatusBar"};
  TLabel Label04{this, "Label04"};
  TLabel Label00{this, "Label00"};
  TLabel Label01{this, "Label01"};
  TLabel Label02{this, "Label02"};
  TLabel Label03{this, "Label03"};
  TLabel Label22{this, "Label22"};
  TMaskEdit MaskEdit22{this, "MaskEdit22"};
  TUpDown UpDown22{this, "UpDown22"};
  TLabel Label23{this, "Label23"};
  TMaskEdit MaskEdit23{this, "MaskEdit23"};
  TUpDown UpDown23{this, "UpDown23"};
  TSpeedButton SpeedButton1{this, "SpeedButton1"};
  TSpeedButton SpeedButton2{this, "SpeedButton2"};
  TSpeedButton SpeedButton3{this, "SpeedButton3"};
  TSpeedButton SpeedButton4{this, "SpeedButton4"};
  TSpeedButton SpeedButton5{this, "SpeedButton5"};
  TSpeedButton SpeedButton6{this, "SpeedButton6"};
  TSpeedButton SpeedButton7{this, "SpeedButton7"};
  TMaskEdit MaskEdit00{this, "MaskEdit00"};
  TLabel Label05{this, "Label05"};

  // Window, menu and start-up.
  void FormCreate(TObject* sender);
  void FormResize(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void ShowStatusHint(TObject* sender);
  void KX1Click(TObject* sender);
  void KA1Click(TObject* sender);
  void SmallFontClick(TObject* sender);
  void LargeFontClick(TObject* sender);

  // Save files.
  void KO1Click(TObject* sender);
  void KS1Click(TObject* sender);
  void KONN1Click(TObject* sender);
  void KC1Click(TObject* sender);
  void RewriteFlagFile(uint8_t value);

  // Field pairs, calendar and clock.
  int32_t ClampText(const AnsiString& text, int32_t low, int32_t high) const;
  void UpDown1Click(TObject* sender, TUDBtnType button);
  void UpDown2Click(TObject* sender, TUDBtnType button);
  void UpDown3Click(TObject* sender, TUDBtnType button);
  void UpDown4Click(TObject* sender, TUDBtnType button);
  void UpDown5Click(TObject* sender, TUDBtnType button);
  void UpDown6Click(TObject* sender, TUDBtnType button);
  void UpDown7Click(TObject* sender, TUDBtnType button);
  void UpDown8Click(TObject* sender, TUDBtnType button);
  void UpDown9Click(TObject* sender, TUDBtnType button);
  void UpDown10Click(TObject* sender, TUDBtnType button);
  void UpDown11Click(TObject* sender, TUDBtnType button);
  void UpDown12Click(TObject* sender, TUDBtnType button);
  void UpDown13Click(TObject* sender, TUDBtnType button);
  void UpDown14Click(TObject* sender, TUDBtnType button);
  void UpDown15Click(TObject* sender, TUDBtnType button);
  void UpDown16Click(TObject* sender, TUDBtnType button);
  void UpDown17Click(TObject* sender, TUDBtnType button);
  void UpDown18Click(TObject* sender, TUDBtnType button);
  void UpDown19Click(TObject* sender, TUDBtnType button);
  void UpDown20Click(TObject* sender, TUDBtnType button);
  void UpDown21Click(TObject* sender, TUDBtnType button);
  void UpDown22Click(TObject* sender, TUDBtnType button);
  void UpDown23Click(TObject* sender, TUDBtnType button);
  void MaskEdit1Change(TObject* sender);
  void MaskEdit2Change(TObject* sender);
  void MaskEdit3Change(TObject* sender);
  void MaskEdit4Change(TObject* sender);
  void MaskEdit5Change(TObject* sender);
  void MaskEdit6Change(TObject* sender);
  void MaskEdit7Change(TObject* sender);
  void MaskEdit8Change(TObject* sender);
  void MaskEdit9Change(TObject* sender);
  void MaskEdit10Change(TObject* sender);
  void MaskEdit11Change(TObject* sender);
  void MaskEdit12Change(TObject* sender);
  void MaskEdit13Change(TObject* sender);
  void MaskEdit14Change(TObject* sender);
  void MaskEdit15Change(TObject* sender);
  void MaskEdit16Change(TObject* sender);
  void MaskEdit17Change(TObject* sender);
  void MaskEdit18Change(TObject* sender);
  void MaskEdit19Change(TObject* sender);
  void MaskEdit20Change(TObject* sender);
  void MaskEdit21Change(TObject* sender);
  void MaskEdit22Change(TObject* sender);
  void MaskEdit23Change(TObject* sender);
  void UpdateWeekday();

  // Inventory categories.
  void SpeedButton1Click(TObject* sender);
  void SpeedButton2Click(TObject* sender);
  void SpeedButton3Click(TObject* sender);
  void SpeedButton4Click(TObject* sender);
  void SpeedButton5Click(TObject* sender);
  void SpeedButton6Click(TObject* sender);
  void SpeedButton7Click(TObject* sender);
  void ShowCategory(int16_t category);
  void ShowAllItemRows();
  void StoreCategory(int16_t category);

  // The field pairs in number order: MaskEditN and UpDownN are entry N - 1.
  std::array<TMaskEdit*, 23> PairEdits();
  std::array<TUpDown*, 23> PairSpinners();
  std::array<TSpeedButton*, kCategoryCount> CategoryButtons();

  // Window state.
  AnsiString SaveFileName;     // base name of the save last opened or saved
  AnsiString SaveFolder;       // folder the file dialogs open in
  std::vector<uint8_t> Image;  // the save image; held exactly while Save As is enabled
  uint32_t ImageSize = 0;      // bytes read into Image

  // Editor state shared by opening, saving, the calendar and the inventory.
  bool SaveLoaded = false;
  bool ItemRowsLive = false;
  int16_t CurrentCategory = 0;
  int16_t WeekdayValue = 0;
  // Offsets into Image of the item bytes, [category][slot]; built by every successful open.
  std::array<std::array<uint32_t, kRowsPerCategory>, kCategoryCount> ItemSlots{};

 private:
  void ApplyLayout();
  void BindEvents();

  FormSettings settings_;
};

// The one main window of the process.
extern TForm1* Form1;
