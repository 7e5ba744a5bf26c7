#include "views/web/window_view.h"

#include <emscripten.h>

#include "services/cp932.h"
#include "services/utf8.h"
#include "views/web/window_markup.h"

namespace {

// The page's side of each call is in page/page.js.
// clang-format off
EM_JS(void, PageSetText, (const char* id, const char* text), {
  Page.setText(UTF8ToString(id), UTF8ToString(text));
});
EM_JS(void, PageSetValue, (const char* id, const char* text), {
  Page.setValue(UTF8ToString(id), UTF8ToString(text));
});
EM_JS(void, PageSetHidden, (const char* id, int hidden), { Page.setHidden(UTF8ToString(id), hidden); });
EM_JS(void, PageSetPressed, (const char* id, int pressed), {
  Page.setPressed(UTF8ToString(id), pressed);
});
EM_JS(void, PageSetSpinner, (const char* id, int now, int min, int max, const char* text), {
  Page.setSpinner(UTF8ToString(id), now, min, max, UTF8ToString(text));
});
EM_JS(void, PageSetName, (const char* id, const char* name), {
  Page.setName(UTF8ToString(id), UTF8ToString(name));
});
EM_JS(void, PageSetMenuItem, (const char* id, const char* html, int enabled, int checked), {
  Page.setMenuItem(UTF8ToString(id), UTF8ToString(html), enabled, checked);
});
EM_JS(void, PageSetWindow, (const char* caption, int width, int height), {
  Page.setWindow(UTF8ToString(caption), width, height);
});
EM_JS(void, PageFocus, (const char* id), { Page.focus(UTF8ToString(id)); });
EM_JS(void, PageClosed, (), { Page.closed(); });
// clang-format on

}  // namespace

WebWindow::WebWindow(EditorForm& form) : form_(form), fields_(NamedFields(form)) {
  for (TControl* control : form_.Controls()) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(control)) {
      EditView& view = edits_[edit->Name()] = EditView{edit, {}};
      Watch(edit->StateChanged, [this, &view] { RefreshEdit(view); });
    } else if (auto* spin = dynamic_cast<TUpDown*>(control)) {
      Watch(spin->StateChanged, [this, spin] { RefreshSpinner(*spin); });
    } else if (auto* label = dynamic_cast<TLabel*>(control)) {
      Watch(label->StateChanged, [this, label] { RefreshLabel(*label); });
    } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
      Watch(button->StateChanged, [button] {
        PageSetText(button->Name().c_str(), Cp932ToUtf8(button->Caption()).c_str());
        PageSetPressed(button->Name().c_str(), button->Down());
        PageSetHidden(button->Name().c_str(), !button->Visible());
      });
    } else if (auto* bar = dynamic_cast<TStatusBar*>(control)) {
      Watch(bar->StateChanged,
            [bar] { PageSetText(bar->Name().c_str(), Cp932ToUtf8(bar->SimpleText()).c_str()); });
    } else {
      Watch(control->StateChanged,
            [control] { PageSetHidden(control->Name().c_str(), !control->Visible()); });
    }
  }
  for (TMenuItem* item : form_.MenuItems()) {
    Watch(item->StateChanged, [this, item] { RefreshMenuItem(*item); });
  }
  Watch(form_.StateChanged, [this] { RefreshWindow(); });
}

void WebWindow::Watch(Signal<>& changed, std::function<void()> refresh) {
  watches_.push_back(changed.Connect(refresh));
  // The page was drawn as the form was made; settings read since may have changed it.
  refresh();
}

const NamedField* WebWindow::FieldOf(const TControl* control) const {
  for (const NamedField& field : fields_) {
    if (field.controls.box == control || field.controls.spinner == control) return &field;
  }
  return nullptr;
}

void WebWindow::RefreshEdit(EditView& edit) {
  const TMaskEdit& control = *edit.control;
  if (control.Text() != edit.shown.Bytes()) edit.shown.Show(control.Text());
  PageSetValue(control.Name().c_str(), Utf16ToUtf8(edit.shown.Text()).c_str());
  PageSetHidden(control.Name().c_str(), !control.Visible());
  // A spinner says the value its box shows.
  if (const NamedField* field = FieldOf(&control); field && field->controls.spinner)
    RefreshSpinner(*field->controls.spinner);
}

void WebWindow::RefreshSpinner(const TUpDown& spin) {
  const NamedField* field = FieldOf(&spin);
  const std::string shown = field ? Cp932ToUtf8(field->controls.box->Text()) : std::string();
  PageSetSpinner(spin.Name().c_str(), spin.Position(), spin.Min(), spin.Max(), shown.c_str());
  PageSetHidden(spin.Name().c_str(), !spin.Visible());
}

void WebWindow::RefreshLabel(const TLabel& label) {
  PageSetText(label.Name().c_str(), Cp932ToUtf8(label.Caption()).c_str());
  PageSetHidden(label.Name().c_str(), !label.Visible());
  // The fields it names are called what it says; their descriptions point at their headings.
  for (const NamedField& field : fields_) {
    if (field.controls.label != &label && field.controls.heading != &label) continue;
    const std::string name = AccessibleName(field);
    PageSetName(field.controls.box->Name().c_str(), name.c_str());
    if (field.controls.spinner) PageSetName(field.controls.spinner->Name().c_str(), name.c_str());
  }
}

void WebWindow::RefreshMenuItem(const TMenuItem& item) {
  PageSetMenuItem(item.Name().c_str(), MenuCaptionHtml(item.Caption()).c_str(), item.Enabled(),
                  CarriesCheckMark(item) ? item.Checked() : -1);
}

void WebWindow::RefreshWindow() {
  PageSetWindow(Cp932ToUtf8(form_.Caption()).c_str(), form_.Width(), form_.Height());
  const TControl* focus = form_.ActiveControl();
  if (focus && focus != shownFocus_) PageFocus(focus->Name().c_str());
  shownFocus_ = focus;
  if (form_.Closed() && !closedShown_) {
    closedShown_ = true;
    PageClosed();
  }
}

bool WebWindow::Typed(const std::string& name, const std::string& utf8) {
  const auto found = edits_.find(name);
  if (found == edits_.end()) return false;
  EditView& edit = found->second;
  const std::optional<AnsiString> bytes = edit.shown.Proposed(Utf8ToUtf16(utf8));
  if (!bytes || !edit.control->AcceptsTyped(*bytes)) return false;
  // A character that maps one way (U+00A5 -> 0x5C) shows from now on as what the box holds.
  edit.shown.Show(*bytes);
  edit.control->UserSetText(*bytes);
  RefreshEdit(edit);
  return true;
}

void WebWindow::Focused(const std::string& name) {
  if (TControl* control = form_.FindControl(name); control && control->CanFocus()) {
    shownFocus_ = control;
    form_.UserFocused(control);
  }
}

void WebWindow::Stepped(const std::string& name, bool up) {
  if (auto* spin = dynamic_cast<TUpDown*>(form_.FindControl(name)); spin && spin->Visible()) {
    spin->UserStep(up ? TUDBtnType::Next : TUDBtnType::Prev);
  }
}

void WebWindow::Pressed(const std::string& name) {
  if (auto* button = dynamic_cast<TSpeedButton*>(form_.FindControl(name));
      button && button->Visible()) {
    button->UserClick();
  }
}

void WebWindow::Chosen(const std::string& name) {
  if (TMenuItem* item = form_.FindMenuItem(name); item && item->Items().empty()) item->UserClick();
}

void WebWindow::Highlighted(const std::string& name) {
  form_.UserHighlighted(name.empty() ? nullptr : form_.FindMenuItem(name));
}

void WebWindow::CloseRequested() { form_.UserClose(); }
