#pragma once

// The view's edge between the program's code page 932 texts and the wide-character API, and
// the fonts the layout names.

#include <windows.h>

#include <map>
#include <string>

#include "services/ansi_string.h"
#include "widgets/controls.h"

// For display only: bytes that are not valid code page 932 show as U+FFFD.
std::wstring ToWide(const AnsiString& text);

// One GDI font per distinct TFont, made on first use and kept for the life of the view.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();

  // The control's font; an empty name or zero height takes the window font's.
  HFONT Get(const TFont& font);
  HFONT Window();

 private:
  std::map<std::tuple<AnsiString, int, bool>, HFONT> fonts_;
};
