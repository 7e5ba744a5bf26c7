#pragma once

// The view's edge between the program's code page 932 texts and Qt's strings and fonts.

#include <QFont>
#include <QString>

#include "services/ansi_string.h"
#include "widgets/controls.h"

// For display only: bytes that are not valid code page 932 show as U+FFFD.
QString ToQString(const AnsiString& text);

// The control's font; an empty name or zero height takes the window font's.
QFont ToQFont(const TFont& font);

// The window font, also used for the menus, message boxes and dialogs.
QFont WindowFont();

// The layout names Windows' Japanese fonts; fontconfig has no alias for them, so Qt is told
// which installed families stand in.
void InstallFontSubstitutions();
