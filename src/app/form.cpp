/*
 * Builds the main window without a display. The constructor lays out every control, menu item and
 * dialog filter from the layout tables, binds each event to its member handler, empties the save
 * name and folder, and then runs DoCreate, so the handlers are already in place when it runs. The
 * pair accessors hand out the numbered edits, spinners and category buttons as arrays, so other
 * code can walk them by index. Exit releases the save image only after the window has really
 * closed, and About shows a fixed message box.
 */
#include "app/form.h"

#include <stdexcept>

#include "platform/application.h"
#include "platform/cp932.h"
#include "resources/layout.h"

// Set by whoever creates the window and put back to null once the window is gone; null at any
// other time.
TForm1* Form1 = nullptr;

namespace {

// Binds an event to a member handler of the form, as the old library's method pointers did.
template <auto Handler>
auto Bind(TForm1* form) {
  // The lambda keeps only the form pointer, so the form must outlive the control holding it; the
  // controls are the form's own members, so they go with it. Arguments arrive by value, so a
  // handler cannot write back through them.
  return [form](auto... args) { (form->*Handler)(args...); };
}

}  // namespace

TForm1::TForm1(FormSettings settings) : settings_(settings) {
  ApplyLayout();
  BindEvents();
  // The save name and folder start empty before DoCreate runs, whatever the settings.
  SaveFileName.clear();
  SaveFolder.clear();
  DoCreate();
}

// Like the old window, destroying it leaves the save image alone: only File > Open and
// File > Exit release it.
TForm1::~TForm1() = default;

void TForm1::ApplyLayout() {
  const WindowLayout& window = MainWindowLayout();
  SetCaption(Sjis(window.caption));
  SetWidth(window.clientWidth);
  SetHeight(window.clientHeight);

  for (const ControlLayout& row : MainWindowControls()) {
    // A layout row that names a control the form lacks stops construction with logic_error, so the
    // tables and the members must be kept in step.
    TControl* control = FindControl(std::string(row.name));
    if (!control) throw std::logic_error("layout names an unknown control");
    control->SetBounds(row.left, row.top, row.width, row.height);
    control->SetFont(FontOf(row.font));
    // Each control type takes only its own properties; a control of any other type, such as the
    // shape, gets its bounds and font alone.
    if (auto* label = dynamic_cast<TLabel*>(control)) {
      label->SetCaption(Sjis(row.caption));
      label->SetAutoSize(row.autoSize);
      label->SetOpaque(row.opaque);
    } else if (auto* edit = dynamic_cast<TMaskEdit*>(control)) {
      edit->SetMaxLength(row.maxLength);
      edit->SetImeMode(row.ime);
      edit->SetTabOrder(row.tabOrder);
    } else if (auto* spinner = dynamic_cast<TUpDown*>(control)) {
      // Narrowed to 16 bits, so a table limit is kept as written only within -32768..32767.
      spinner->SetMin(static_cast<int16_t>(row.min));
      spinner->SetMax(static_cast<int16_t>(row.max));
      spinner->SetIncrement(row.increment);
    } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
      button->SetCaption(Sjis(row.caption));
      button->SetGroupIndex(row.groupIndex);
    }
  }

  for (const MenuLayout& row : MainWindowMenu()) {
    TMenuItem* item = FindMenuItem(std::string(row.name));
    if (!item) throw std::logic_error("layout names an unknown menu item");
    item->SetCaption(Sjis(row.caption));
    item->SetHint(Sjis(row.hint));
    item->SetEnabled(row.enabled);
    item->SetChecked(row.checked);
    item->SetGroupIndex(row.groupIndex);
    // An empty parent puts the item on the menu bar; otherwise it goes under the item named as its
    // parent.
    if (row.parent.empty()) {
      MainMenu1.Add(item);
    } else {
      FindMenuItem(std::string(row.parent))->Add(item);
    }
  }
  // The menu is attached only after every item is in place.
  SetMenu(&MainMenu1);

  for (const DialogLayout& row : MainWindowDialogs()) {
    // A dialog row that matches no dialog's name is passed over without error, unlike a control
    // row or a menu row.
    for (TFileDialog* dialog : Dialogs()) {
      if (dialog->Name() == row.name) dialog->SetFilter(Sjis(row.filter));
    }
  }
}

void TForm1::BindEvents() {
  OnCreate = Bind<&TForm1::FormCreate>(this);
  OnResize = Bind<&TForm1::FormResize>(this);
  // Written out by hand because the close action is passed by reference. Bind's lambda takes its
  // arguments by value, so FormClose would set a copy and the window would never see it.
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

  KO1.OnClick = Bind<&TForm1::KO1Click>(this);
  KS1.OnClick = Bind<&TForm1::KS1Click>(this);
  KX1.OnClick = Bind<&TForm1::KX1Click>(this);
  SmallFont.OnClick = Bind<&TForm1::SmallFontClick>(this);
  LargeFont.OnClick = Bind<&TForm1::LargeFontClick>(this);
  KONN1.OnClick = Bind<&TForm1::KONN1Click>(this);
  KC1.OnClick = Bind<&TForm1::KC1Click>(this);
  KA1.OnClick = Bind<&TForm1::KA1Click>(this);

  UpDown1.OnClick = Bind<&TForm1::UpDown1Click>(this);
  UpDown2.OnClick = Bind<&TForm1::UpDown2Click>(this);
  UpDown3.OnClick = Bind<&TForm1::UpDown3Click>(this);
  UpDown4.OnClick = Bind<&TForm1::UpDown4Click>(this);
  UpDown5.OnClick = Bind<&TForm1::UpDown5Click>(this);
  UpDown6.OnClick = Bind<&TForm1::UpDown6Click>(this);
  UpDown7.OnClick = Bind<&TForm1::UpDown7Click>(this);
  UpDown8.OnClick = Bind<&TForm1::UpDown8Click>(this);
  UpDown9.OnClick = Bind<&TForm1::UpDown9Click>(this);
  UpDown10.OnClick = Bind<&TForm1::UpDown10Click>(this);
  UpDown11.OnClick = Bind<&TForm1::UpDown11Click>(this);
  UpDown12.OnClick = Bind<&TForm1::UpDown12Click>(this);
  UpDown13.OnClick = Bind<&TForm1::UpDown13Click>(this);
  UpDown14.OnClick = Bind<&TForm1::UpDown14Click>(this);
  UpDown15.OnClick = Bind<&TForm1::UpDown15Click>(this);
  UpDown16.OnClick = Bind<&TForm1::UpDown16Click>(this);
  UpDown17.OnClick = Bind<&TForm1::UpDown17Click>(this);
  UpDown18.OnClick = Bind<&TForm1::UpDown18Click>(this);
  UpDown19.OnClick = Bind<&TForm1::UpDown19Click>(this);
  UpDown20.OnClick = Bind<&TForm1::UpDown20Click>(this);
  UpDown21.OnClick = Bind<&TForm1::UpDown21Click>(this);
  UpDown22.OnClick = Bind<&TForm1::UpDown22Click>(this);
  UpDown23.OnClick = Bind<&TForm1::UpDown23Click>(this);

  MaskEdit1.OnChange = Bind<&TForm1::MaskEdit1Change>(this);
  MaskEdit2.OnChange = Bind<&TForm1::MaskEdit2Change>(this);
  MaskEdit3.OnChange = Bind<&TForm1::MaskEdit3Change>(this);
  MaskEdit4.OnChange = Bind<&TForm1::MaskEdit4Change>(this);
  MaskEdit5.OnChange = Bind<&TForm1::MaskEdit5Change>(this);
  MaskEdit6.OnChange = Bind<&TForm1::MaskEdit6Change>(this);
  MaskEdit7.OnChange = Bind<&TForm1::MaskEdit7Change>(this);
  MaskEdit8.OnChange = Bind<&TForm1::MaskEdit8Change>(this);
  MaskEdit9.OnChange = Bind<&TForm1::MaskEdit9Change>(this);
  MaskEdit10.OnChange = Bind<&TForm1::MaskEdit10Change>(this);
  MaskEdit11.OnChange = Bind<&TForm1::MaskEdit11Change>(this);
  MaskEdit12.OnChange = Bind<&TForm1::MaskEdit12Change>(this);
  MaskEdit13.OnChange = Bind<&TForm1::MaskEdit13Change>(this);
  MaskEdit14.OnChange = Bind<&TForm1::MaskEdit14Change>(this);
  MaskEdit15.OnChange = Bind<&TForm1::MaskEdit15Change>(this);
  MaskEdit16.OnChange = Bind<&TForm1::MaskEdit16Change>(this);
  MaskEdit17.OnChange = Bind<&TForm1::MaskEdit17Change>(this);
  MaskEdit18.OnChange = Bind<&TForm1::MaskEdit18Change>(this);
  MaskEdit19.OnChange = Bind<&TForm1::MaskEdit19Change>(this);
  MaskEdit20.OnChange = Bind<&TForm1::MaskEdit20Change>(this);
  MaskEdit21.OnChange = Bind<&TForm1::MaskEdit21Change>(this);
  MaskEdit22.OnChange = Bind<&TForm1::MaskEdit22Change>(this);
  MaskEdit23.OnChange = Bind<&TForm1::MaskEdit23Change>(this);
  // The name box has no rule of its own: it runs the money pair's.
  MaskEdit00.OnChange = Bind<&TForm1::MaskEdit18Change>(this);

  SpeedButton1.OnClick = Bind<&TForm1::SpeedButton1Click>(this);
  SpeedButton2.OnClick = Bind<&TForm1::SpeedButton2Click>(this);
  SpeedButton3.OnClick = Bind<&TForm1::SpeedButton3Click>(this);
  SpeedButton4.OnClick = Bind<&TForm1::SpeedButton4Click>(this);
  SpeedButton5.OnClick = Bind<&TForm1::SpeedButton5Click>(this);
  SpeedButton6.OnClick = Bind<&TForm1::SpeedButton6Click>(this);
  SpeedButton7.OnClick = Bind<&TForm1::SpeedButton7Click>(this);
}

// Entry k is MaskEdit(k + 1). The field list takes heroines from entries 0 to 12 and item rows
// from entry 18 onwards, so this order must not change.
std::array<TMaskEdit*, 23> TForm1::PairEdits() {
  return {&MaskEdit1,  &MaskEdit2,  &MaskEdit3,  &MaskEdit4,  &MaskEdit5,  &MaskEdit6,
          &MaskEdit7,  &MaskEdit8,  &MaskEdit9,  &MaskEdit10, &MaskEdit11, &MaskEdit12,
          &MaskEdit13, &MaskEdit14, &MaskEdit15, &MaskEdit16, &MaskEdit17, &MaskEdit18,
          &MaskEdit19, &MaskEdit20, &MaskEdit21, &MaskEdit22, &MaskEdit23};
}

std::array<TUpDown*, 23> TForm1::PairSpinners() {
  return {&UpDown1,  &UpDown2,  &UpDown3,  &UpDown4,  &UpDown5,  &UpDown6,  &UpDown7,  &UpDown8,
          &UpDown9,  &UpDown10, &UpDown11, &UpDown12, &UpDown13, &UpDown14, &UpDown15, &UpDown16,
          &UpDown17, &UpDown18, &UpDown19, &UpDown20, &UpDown21, &UpDown22, &UpDown23};
}

// The index is the category number, with SpeedButton1 as category 0.
std::array<TSpeedButton*, kCategoryCount> TForm1::CategoryButtons() {
  return {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4,
          &SpeedButton5, &SpeedButton6, &SpeedButton7};
}

// Copies the application's current hint into the status bar; Application must be set when this
// runs.
void TForm1::ShowStatusHint(TObject*) { StatusBar.SetSimpleText(Application->Hint()); }

void TForm1::KX1Click(TObject*) {
  // KS1's enabled state tracks whether an image is held, so it is read before Close can change
  // anything.
  const bool imageHeld = KS1.Enabled();
  Close();
  // Released once the window has closed: a close that fails must leave a save that still works.
  if (imageHeld && Closed()) {
    // clear alone keeps the buffer, so shrink_to_fit asks for the memory back, and ImageSize goes
    // to 0 to match the empty image.
    Image.clear();
    Image.shrink_to_fit();
    ImageSize = 0;
  }
}

void TForm1::KA1Click(TObject*) {
  // Converted to code page 932 once, on first use.
  static const AnsiString kText = Sjis(
      "Tolvane for Windows95 エディタ\n"
      "\n"
      "           Version 0.05a\n"
      "\n"
      "     Copyright (C) 1997 Pelmora. All rights reserved.");
  // The title is plain ASCII, so it needs no conversion.
  Application->MessageBox(kText, "Tolvane for Windows95", kMbOk);
}
