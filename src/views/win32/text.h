#pragma once

// The view's edge between the program's code page 932 texts and the wide-character API, and
// the fonts the layout names, at the window's scale.

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "services/ansi_string.h"
#include "views/win32/scale.h"
#include "widgets/controls.h"

// For display only: bytes that are not valid code page 932 show as U+FFFD.
std::wstring ToWide(const AnsiString& text);

// One GDI font per distinct TFont and pixel height, made on first use and kept for the life of
// the view; heights are the layout's, scaled to the window's DPI.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();

  // The control's font at the current scale; an empty name or zero height takes the window
  // font's.
  HFONT Get(const TFont& font);
  HFONT Window();

  const Scale& Scaling() const { return scale_; }
  // From now on fonts are made for this DPI; those made before stay valid until the end.
  void SetDpi(UINT dpi) { scale_ = Scale(dpi); }

 private:
  Scale scale_;
  std::map<std::tuple<AnsiString, int, bool>, HFONT> fonts_;
};
