#pragma once

// What the Win32 view's tests reach inside the window: the Windows control behind each of the
// form's controls, and the menu's command ids and submenus. Test-only: the program never asks.

#include <windows.h>

#include "views/win32/main_window.h"

class MainWindowTestPeer {
 public:
  explicit MainWindowTestPeer(const MainWindow& window) : window_(window) {}

  HWND WindowFor(const TControl* control) const { return window_.ChildFor(control); }
  // The command id of a menu entry without a submenu; 0 for one with a submenu.
  UINT CommandIdFor(const TMenuItem* item) const {
    for (const auto& entry : window_.menuEntries_) {
      if (entry->item == item) return entry->id;
    }
    return 0;
  }
  // The submenu of a menu entry that has one.
  HMENU PopupFor(const TMenuItem* item) const {
    for (const auto& entry : window_.menuEntries_) {
      if (entry->item == item) return entry->popup;
    }
    return nullptr;
  }
  HMENU MenuBar() const { return window_.menuBar_; }

 private:
  const MainWindow& window_;
};
