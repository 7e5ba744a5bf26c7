#include "form/editor_form.h"

#include <stdexcept>

#include "widgets/application.h"
#include "services/cp932.h"
#include "resources/layout.h"

// The heroines and the item rows stand together in the field table, so that a span holds each.
static_assert(FieldIndex("heroine13") == FieldIndex("heroine1") + kHeroineCount - 1);
static_assert(FieldIndex("itemRow5") == FieldIndex("itemRow1") + kRowsPerCategory - 1);

EditorForm::EditorForm(TApplication& application, FormSettings settings)
    : TForm(application), settings_(settings) {
  ApplyLayout();
  BindEvents();
  SaveFileName.clear();
  SaveFolder.clear();
  DoCreate();
}

// Like the old window, destroying it leaves the save image alone: only File > Open and
// File > Exit release it.
EditorForm::~EditorForm() = default;

void EditorForm::ApplyLayout() {
  const WindowLayout& window = MainWindowLayout();
  SetCaption(Sjis(window.caption));
  SetWidth(window.clientWidth);
  SetHeight(window.clientHeight);

  for (const ControlLayout& row : MainWindowControls()) {
    TControl* control = FindControl(std::string(row.name));
    if (!control)
      throw std::logic_error("layout names an unknown control: " + std::string(row.name));
    control->SetBounds(row.left, row.top, row.width, row.height);
    control->SetFont(FontOf(row.font));
    if (auto* label = dynamic_cast<TLabel*>(control)) {
      label->SetCaption(Sjis(row.caption));
      label->SetAutoSize(row.autoSize);
      label->SetOpaque(row.opaque);
    } else if (auto* edit = dynamic_cast<TMaskEdit*>(control)) {
      edit->SetMaxLength(row.maxLength);
      edit->SetImeMode(row.ime);
      edit->SetTabOrder(row.tabOrder);
    } else if (auto* spinner = dynamic_cast<TUpDown*>(control)) {
      spinner->SetMin(static_cast<int16_t>(row.min));
      spinner->SetMax(static_cast<int16_t>(row.max));
      spinner->SetIncrement(row.increment);
    } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
      button->SetCaption(Sjis(row.caption));
      button->SetGroupIndex(row.groupIndex);
    }
  }

  StackControls(MainWindowStackingOrder());

  for (const MenuLayout& row : MainWindowMenu()) {
    TMenuItem* item = FindMenuItem(std::string(row.name));
    if (!item) throw std::logic_error("layout names an unknown menu item");
    item->SetCaption(Sjis(row.caption));
    item->SetHint(Sjis(row.hint));
    item->SetEnabled(row.enabled);
    item->SetChecked(row.checked);
    item->SetGroupIndex(row.groupIndex);
    if (row.parent.empty()) {
      MainMenu.Add(item);
    } else {
      FindMenuItem(std::string(row.parent))->Add(item);
    }
  }
  SetMenu(&MainMenu);

  for (const DialogLayout& row : MainWindowDialogs()) {
    for (TFileDialog* dialog : Dialogs()) {
      if (dialog->Name() == row.name) dialog->SetFilter(Sjis(row.filter));
    }
  }
}

// The form's own handlers, connected before anything else can watch the events.
void EditorForm::BindEvents() {
  const auto bind = [this](TNotifyEvent& event, void (EditorForm::*handler)(TObject*)) {
    handlers_.push_back(
        event.Connect([this, handler](TObject* sender) { (this->*handler)(sender); }));
  };
  bind(OnCreate, &EditorForm::LoadSettings);
  bind(OnResize, &EditorForm::HoldWindowSize);
  handlers_.push_back(OnClose.Connect(
      [this](TObject* sender, TCloseAction& action) { StoreSettings(sender, action); }));

  bind(OpenCommand.OnClick, &EditorForm::OpenSave);
  bind(SaveAsCommand.OnClick, &EditorForm::SaveAs);
  bind(ExitCommand.OnClick, &EditorForm::ExitProgram);
  bind(SmallFontCommand.OnClick, &EditorForm::UseSmallFont);
  bind(LargeFontCommand.OnClick, &EditorForm::UseLargeFont);
  bind(EnableAllCommand.OnClick, &EditorForm::EnableMusicAndCg);
  bind(ClearAllCommand.OnClick, &EditorForm::ClearMusicAndCg);
  bind(AboutCommand.OnClick, &EditorForm::ShowAbout);

  for (const FieldRow& row : kFieldTable) {
    if (FieldPair* pair = PairOf(row)) {
      handlers_.push_back(pair->Spin.OnClick.Connect(
          [this, pair](TObject*, TUDBtnType) { ApplySpinnerStep(*pair); }));
      handlers_.push_back(
          pair->Edit.OnChange.Connect([this, pair](TObject*) { ApplyTypedText(*pair); }));
    } else {
      // The name box has no rule of its own: the old window ran the money pair's on its change.
      handlers_.push_back(BoxOf(row).OnChange.Connect([this](TObject*) { ApplyTypedText(Money); }));
    }
  }

  for (size_t c = 0; c < CategoryButtons.size(); ++c) {
    handlers_.push_back(CategoryButtons[c].OnClick.Connect(
        [this, c](TObject*) { SwitchCategory(static_cast<int16_t>(c)); }));
  }
}

std::array<FieldPair*, kFieldPairCount> EditorForm::FieldPairs() {
  std::array<FieldPair*, kFieldPairCount> pairs{};
  size_t i = 0;
  for (FieldPair& pair : HeroineFields) pairs[i++] = &pair;
  for (FieldPair& pair : pairs_) {
    if (&pair < HeroineFields.data() || &pair >= HeroineFields.data() + HeroineFields.size()) {
      pairs[i++] = &pair;
    }
  }
  return pairs;
}

FieldPair* EditorForm::PairOf(const FieldRow& row) {
  const auto index = static_cast<size_t>(&row - kFieldTable.data());
  return IsPair(row) ? &pairs_.at(editor_form_detail::IndexAmongItsKind(index)) : nullptr;
}

TMaskEdit& EditorForm::BoxOf(const FieldRow& row) {
  const auto index = static_cast<size_t>(&row - kFieldTable.data());
  return IsPair(row) ? pairs_.at(editor_form_detail::IndexAmongItsKind(index)).Edit
                     : boxes_.at(editor_form_detail::IndexAmongItsKind(index));
}

TLabel& EditorForm::LabelOf(const FieldRow& row) {
  return labels_.at(static_cast<size_t>(&row - kFieldTable.data()));
}

void EditorForm::ShowStatusHint(TObject*) { StatusBar.SetSimpleText(Application().Hint()); }

void EditorForm::ExitProgram(TObject*) {
  const bool imageHeld = SaveAsCommand.Enabled();
  Close();
  // Released once the window has closed: a close that fails must leave a save that still works.
  if (imageHeld && Closed()) {
    Image.Release();
  }
}

void EditorForm::ShowAbout(TObject*) {
  static const AnsiString kText = Sjis(
      "Tolvane for Windows95 エディタ\n"
      "\n"
      "           Version 0.05a\n"
      "\n"
      "     Copyright (C) 1997 Pelmora. All rights reserved.");
  Application().MessageBox(kText, "Tolvane for Windows95", kMbOk);
}
