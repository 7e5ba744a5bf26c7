#pragma once

// The Qt objects a window made for the form's controls and menu items, for tests to press and
// read: each carries the name of its control or item, so they are found by name.

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

#include "views/qt/main_window.h"
#include "widgets/controls.h"

inline QWidget* WidgetFor(const MainWindow& window, const TControl* control) {
  return control ? window.findChild<QWidget*>(QString::fromStdString(control->Name())) : nullptr;
}

// The entry of `item`: a command's action, or the title of a submenu.
inline QAction* ActionFor(const MainWindow& window, const TMenuItem* item) {
  return window.findChild<QAction*>(QString::fromStdString(item->Name()));
}

// The submenu of an entry that has one.
inline QMenu* MenuFor(const MainWindow& window, const TMenuItem* item) {
  return window.findChild<QMenu*>(QString::fromStdString(item->Name()));
}

// The client area below the menu bar.
inline QWidget* ClientArea(const MainWindow& window) { return window.centralWidget(); }
