#pragma once

// The window as the page draws it before the program has loaded: the markup of every control,
// menu entry and the frame at the layout's places, and the style sheet that places them. The
// page ships it as its first paint; the program then takes over the very same elements, each by
// the control's name (window_view.h).

#include <string>
#include <string_view>

#include "form/editor_form.h"
#include "services/ansi_string.h"

struct WindowMarkup {
  std::string html;
  std::string css;
};

WindowMarkup RenderWindow(EditorForm& form);

// Text as HTML, every character that markup gives meaning to escaped.
std::string HtmlText(std::string_view utf8);

// A menu entry's caption as HTML: the character after '&' underlined as its access key, "&&" a
// plain '&'.
std::string MenuCaptionHtml(const AnsiString& caption);

// Whether a menu entry shows a check mark: those of a group, and any that is checked.
bool CarriesCheckMark(const TMenuItem& item);

// The access key of a caption, lower case; 0 when it has none.
char AccessKeyOf(const AnsiString& caption);
