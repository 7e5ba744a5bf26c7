#include "views/win32/text.h"

#include "resources/layout.h"
#include "services/windows/windows_text.h"

std::wstring ToWide(const AnsiString& text) { return Cp932ToWideLossy(text); }

FontCache::~FontCache() {
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT FontCache::Get(const TFont& font) {
  const TFont window = FontOf(LayoutFont::Window);
  const AnsiString& name = font.Name.empty() ? window.Name : font.Name;
  const int height = scale_(font.Height > 0 ? font.Height : window.Height);
  const bool bold = font.Style == TFontStyle::Bold;
  const auto key = std::make_tuple(name, height, bold);
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  // A negative height asks for the character height, as the layout gives it, not the cell's.
  const std::wstring face = ToWide(name).substr(0, LF_FACESIZE - 1);
  HFONT made = CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  if (!made) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, made);
  return made;
}

HFONT FontCache::Window() { return Get(FontOf(LayoutFont::Window)); }
