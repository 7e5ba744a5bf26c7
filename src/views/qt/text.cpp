#include "views/qt/text.h"

#include <QStringList>

#include "services/cp932.h"
#include "resources/layout.h"

QString ToQString(const AnsiString& text) { return QString::fromStdString(Cp932ToUtf8(text)); }

QFont ToQFont(const TFont& font) {
  const TFont window = FontOf(LayoutFont::Window);
  QFont result(ToQString(font.Name.empty() ? window.Name : font.Name));
  result.setPixelSize(font.Height > 0 ? font.Height : window.Height);
  result.setBold(font.Style == TFontStyle::Bold);
  return result;
}

QFont WindowFont() { return ToQFont(FontOf(LayoutFont::Window)); }

void InstallFontSubstitutions() {
  // The IPA fonts come first (their real family names, as fc-list gives them); the others
  // cover systems that have a different Japanese font installed.
  QFont::insertSubstitutions(ToQString(FontOf(LayoutFont::Window).Name),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                              QStringLiteral("Noto Sans CJK JP")});
  QFont::insertSubstitutions(ToQString(FontOf(LayoutFont::Name).Name),
                             {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                              QStringLiteral("Noto Sans Mono CJK JP")});
}
