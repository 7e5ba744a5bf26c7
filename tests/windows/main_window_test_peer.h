#pragma once

// What the Win32 view's tests reach inside the window: the Windows control behind each of the
// form's controls, and the menu's command ids and submenus. Test-only: the program never asks.

#include <windows.h>

#include <vector>

#include "views/win32/main_window.h"

class MainWindowTestPeer {
 public:
  explicit MainWindowTestPeer(MainWindow& window) : window_(window) {}

  HWND WindowFor(const TControl* control) const { return window_.ChildFor(control); }
  // The command id of a menu entry without a submenu; 0 for one with a submenu.
  UINT CommandIdFor(const TMenuItem* item) const {
    for (const auto& entry : window_.menu_->entries_) {
      if (entry->item == item) return entry->id;
    }
    return 0;
  }
  // The submenu of a menu entry that has one.
  HMENU PopupFor(const TMenuItem* item) const {
    for (const auto& entry : window_.menu_->entries_) {
      if (entry->item == item) return entry->popup;
    }
    return nullptr;
  }
  HMENU MenuBar() const { return window_.menu_->Handle(); }

  // Each menu entry where Windows holds it.
  struct MenuEntry {
    TMenuItem* item;
    HMENU parent;
    UINT position;
  };
  std::vector<MenuEntry> MenuEntries() const {
    std::vector<MenuEntry> entries;
    for (const auto& entry : window_.menu_->entries_) {
      entries.push_back({entry->item, entry->parent, entry->position});
    }
    return entries;
  }
  // What the window answers Windows when it asks for an entry's size and drawing.
  void MeasureMenuEntry(MEASUREITEMSTRUCT& measure) const { window_.menu_->Measure(measure); }
  void DrawMenuEntry(const DRAWITEMSTRUCT& draw) const { window_.menu_->Draw(draw); }
  // The font the menu draws its captions in, and the window's scale.
  HFONT MenuFont() const { return window_.menu_->font_; }
  const Scale& Scaling() const { return window_.fonts_.Scaling(); }

 private:
  MainWindow& window_;
};
