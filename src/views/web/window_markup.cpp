#include "views/web/window_markup.h"

#include <algorithm>
#include <set>
#include <vector>

#include "resources/layout.h"
#include "services/ascii.h"
#include "services/cp932.h"
#include "views/web/field_names.h"

namespace {

// The layout's Windows fonts first, then what other systems have in their place.
std::string FontFamilies(const TFont& font) {
  const std::string name =
      Cp932ToUtf8(font.Name.empty() ? FontOf(LayoutFont::Window).Name : font.Name);
  const bool fixed = name.find("Ｐ") == std::string::npos;
  return "\"" + name +
         (fixed
              ? "\",\"MS Gothic\",\"IPAGothic\",\"Noto Sans Mono CJK JP\",\"Osaka-Mono\",monospace"
              : "\",\"MS PGothic\",\"IPAPGothic\",\"IPAexGothic\",\"Noto Sans CJK JP\","
                "\"Hiragino Kaku Gothic ProN\",sans-serif");
}

std::string FontCss(const TFont& font) {
  const int height = font.Height > 0 ? font.Height : FontOf(LayoutFont::Window).Height;
  return std::string("font:") + (font.Style == TFontStyle::Bold ? "bold " : "") +
         std::to_string(height) + "px " + FontFamilies(font);
}

std::string Attribute(std::string_view name, std::string_view utf8) {
  return " " + std::string(name) + "=\"" + HtmlText(utf8) + "\"";
}

std::string Id(const std::string& name) { return Attribute("id", name); }

// The controls in the order a reader meets them: field by field in the Tab order, each after its
// heading and its label, the weekday after the day and the category buttons after the item rows;
// the rest as they are stacked.
std::vector<TControl*> ReadingOrder(EditorForm& form) {
  std::vector<TControl*> order;
  std::set<const TControl*> placed;
  const auto put = [&](const TControl* control) {
    if (control && placed.insert(control).second) order.push_back(const_cast<TControl*>(control));
  };
  const std::vector<NamedField> fields = NamedFields(form);
  for (const TMaskEdit* edit : form.TabStops()) {
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [edit](const NamedField& f) { return f.controls.box == edit; });
    if (field == fields.end()) continue;
    put(field->controls.heading);
    put(field->controls.label);
    put(field->controls.box);
    put(field->controls.spinner);
    if (edit == &form.Day.Edit) put(&form.WeekdayLabel);
    if (edit == &form.ItemRows.back().Edit) {
      for (const TSpeedButton& button : form.CategoryButtons) put(&button);
    }
  }
  for (TControl* control : form.Controls()) put(control);
  return order;
}

void RenderControl(TControl* control, const std::vector<NamedField>& fields, std::string& html) {
  const std::string hidden = control->Visible() ? "" : " hidden";
  const auto field = std::find_if(fields.begin(), fields.end(), [control](const NamedField& f) {
    return f.controls.box == control || f.controls.spinner == control;
  });
  std::string naming;
  if (field != fields.end()) {
    naming = Attribute("aria-label", AccessibleName(*field));
    if (field->controls.heading)
      naming += Attribute("aria-describedby", field->controls.heading->Name());
    // The box's arrow keys step its spinner.
    if (field->controls.spinner && field->controls.box == control)
      naming += Attribute("data-spin", field->controls.spinner->Name());
  }
  if (auto* edit = dynamic_cast<TMaskEdit*>(control)) {
    // The boxes that take only numbers offer a phone's number pad; the name takes Japanese.
    const std::string input = edit->ImeMode() == TImeMode::Disable ? " inputmode=\"numeric\""
                              : edit->ImeMode() == TImeMode::Open  ? " lang=\"ja\""
                                                                   : "";
    html += "<input" + Id(edit->Name()) + " class=\"edit\" type=\"text\"" +
            Attribute("value", Cp932ToUtf8(edit->Text())) +
            " autocomplete=\"off\" autocapitalize=\"off\" spellcheck=\"false\"" + input +
            Attribute("tabindex", std::to_string(edit->TabOrder() + 1)) + naming + hidden + ">";
  } else if (auto* spin = dynamic_cast<TUpDown*>(control)) {
    html += "<div" + Id(spin->Name()) + " class=\"spin\" role=\"spinbutton\" tabindex=\"-1\"" +
            Attribute("aria-valuenow", std::to_string(spin->Position())) +
            Attribute("aria-valuemin", std::to_string(spin->Min())) +
            Attribute("aria-valuemax", std::to_string(spin->Max())) + naming + hidden +
            "><button class=\"arrow up\" type=\"button\" tabindex=\"-1\" aria-label=\"増やす\">"
            "</button><button class=\"arrow down\" type=\"button\" tabindex=\"-1\" "
            "aria-label=\"減らす\"></button></div>";
  } else if (auto* label = dynamic_cast<TLabel*>(control)) {
    // The weekday's text is the weekday in brackets; the description says what it is.
    const std::string description = label->Name() == "WeekdayLabel"
                                        ? " role=\"note\"" + Attribute("aria-description", "曜日")
                                        : "";
    html += "<span" + Id(label->Name()) + " class=\"label" + (label->Opaque() ? " opaque" : "") +
            "\"" + description + hidden + ">" + HtmlText(Cp932ToUtf8(label->Caption())) + "</span>";
  } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
    html += "<button" + Id(button->Name()) +
            " class=\"speed\" type=\"button\" role=\"radio\" tabindex=\"-1\"" +
            Attribute("aria-checked", button->Down() ? "true" : "false") + hidden + ">" +
            HtmlText(Cp932ToUtf8(button->Caption())) + "</button>";
  } else if (dynamic_cast<TShape*>(control)) {
    html +=
        "<div" + Id(control->Name()) + " class=\"shape\" role=\"separator\"" + hidden + "></div>";
  } else if (auto* bar = dynamic_cast<TStatusBar*>(control)) {
    html += "<div" + Id(bar->Name()) + " class=\"statusbar\" role=\"status\"" + hidden + ">" +
            HtmlText(Cp932ToUtf8(bar->SimpleText())) + "</div>";
  }
}

std::string ControlCss(const TControl& control, size_t stackIndex) {
  std::string css = "#" + control.Name() + "{";
  if (!dynamic_cast<const TStatusBar*>(&control)) {
    css += "left:" + std::to_string(control.Left()) + "px;top:" + std::to_string(control.Top()) +
           "px;";
    const auto* label = dynamic_cast<const TLabel*>(&control);
    if (!label || !label->AutoSize()) {
      css += "width:" + std::to_string(control.Width()) +
             "px;height:" + std::to_string(control.Height()) + "px;";
    }
  } else {
    css += "height:" + std::to_string(control.Height()) + "px;";
  }
  return css + "z-index:" + std::to_string(stackIndex + 1) + ";" + FontCss(control.Font()) + "}\n";
}

void RenderMenuItem(const TMenuItem& item, bool onBar, std::string& html) {
  const bool checkable = CarriesCheckMark(item);
  const std::string role = checkable ? "menuitemcheckbox" : "menuitem";
  std::string attributes = Id(item.Name()) + " type=\"button\" tabindex=\"-1\"" +
                           Attribute("role", role) +
                           Attribute("data-key", std::string(1, AccessKeyOf(item.Caption())));
  if (checkable) attributes += Attribute("aria-checked", item.Checked() ? "true" : "false");
  if (!item.Enabled()) attributes += " aria-disabled=\"true\"";
  if (!item.Items().empty()) attributes += " aria-haspopup=\"menu\" aria-expanded=\"false\"";
  const std::string caption =
      "<span class=\"caption\">" + MenuCaptionHtml(item.Caption()) + "</span>";
  if (onBar) {
    html += "<div class=\"menu-entry\"><button class=\"menu-title\"" + attributes + ">" + caption +
            "</button>";
  } else {
    html += "<button class=\"menu-item\"" + attributes + "><span class=\"check\"></span>" +
            caption + "</button>";
  }
  if (!item.Items().empty()) {
    html += "<div" + Id(item.Name() + "-items") + " class=\"menu\" role=\"menu\"" +
            Attribute("aria-labelledby", item.Name()) + " hidden>";
    for (const TMenuItem* child : item.Items()) RenderMenuItem(*child, false, html);
    html += "</div>";
  }
  if (onBar) html += "</div>";
}

}  // namespace

std::string HtmlText(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string MenuCaptionHtml(const AnsiString& caption) {
  const std::string text = Cp932ToUtf8(caption);
  std::string html;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' || i + 1 >= text.size()) {
      html += HtmlText(text.substr(i, 1));
    } else if (text[i + 1] == '&') {
      html += "&amp;";
      ++i;
    } else {
      html += "<u>" + HtmlText(text.substr(i + 1, 1)) + "</u>";
      ++i;
    }
  }
  return html;
}

bool CarriesCheckMark(const TMenuItem& item) { return item.GroupIndex() != 0 || item.Checked(); }

char AccessKeyOf(const AnsiString& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(caption[i]))) {
      ++i;
    } else if (caption[i] == '&') {
      if (caption[i + 1] != '&') return AsciiLower(caption[i + 1]);
      ++i;
    }
  }
  return 0;
}

WindowMarkup RenderWindow(EditorForm& form) {
  WindowMarkup markup;
  std::string& html = markup.html;
  std::string& css = markup.css;
  const std::string caption = Cp932ToUtf8(form.Caption());

  html += "<main id=\"window\" class=\"window\"" + Attribute("aria-label", caption) + ">";
  html += "<div class=\"titlebar\"><span id=\"caption\">" + HtmlText(caption) +
          "</span><button id=\"close-button\" type=\"button\" tabindex=\"-1\" "
          "aria-label=\"閉じる\"></button></div>";
  if (const TMainMenu* menu = form.Menu()) {
    html += "<div" + Id(menu->Name()) + " class=\"menubar\" role=\"menubar\">";
    for (const TMenuItem* item : menu->Items()) RenderMenuItem(*item, true, html);
    html += "</div>";
  }
  html += "<div id=\"client\" class=\"client\">";
  const std::vector<NamedField> fields = NamedFields(form);
  bool inGroup = false;
  for (TControl* control : ReadingOrder(form)) {
    // The category buttons are one group of radio buttons, as their group index makes them.
    const auto* button = dynamic_cast<const TSpeedButton*>(control);
    const bool grouped = button && button->GroupIndex() != 0;
    if (grouped && !inGroup) {
      html += "<div class=\"radiogroup\" role=\"radiogroup\"" +
              Attribute("aria-labelledby", form.ItemsHeading.Name()) + ">";
    }
    if (!grouped && inGroup) html += "</div>";
    inGroup = grouped;
    RenderControl(control, fields, html);
  }
  if (inGroup) html += "</div>";
  html += "</div></main>";

  css += "#window{width:" + std::to_string(form.Width()) +
         "px;height:" + std::to_string(form.Height()) + "px;" +
         FontCss(FontOf(LayoutFont::Window)) + "}\n";
  const std::vector<TControl*>& stacked = form.Controls();
  for (size_t i = 0; i < stacked.size(); ++i) css += ControlCss(*stacked[i], i);
  return markup;
}
