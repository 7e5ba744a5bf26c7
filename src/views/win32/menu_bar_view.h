#pragma once

// The form's menu as the window's menu bar. Every entry is drawn by the window itself, in a
// Japanese typeface at the size the system gives menu text, at the window's scale: Windows
// would draw it in the system's menu font, which has no Japanese glyphs on a system (or a Wine
// prefix) without Japanese fonts set up for menus. Captions, access keys, check marks, grey
// entries and the highlight are drawn as Windows draws them; each entry keeps its caption as its
// text, for screen readers.

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "views/win32/text.h"
#include "widgets/controls.h"
#include "widgets/forms.h"

class MenuBarView {
 public:
  // Builds the bar and its submenus, for the owner to set as its menu (SetMenu), which then
  // destroys them with itself.
  MenuBarView(TMainMenu& menu, HWND owner, FontCache& fonts);
  ~MenuBarView();
  MenuBarView(const MenuBarView&) = delete;
  MenuBarView& operator=(const MenuBarView&) = delete;

  HMENU Handle() const { return bar_; }

  // WM_COMMAND from a menu: false when the id is none of this menu's commands.
  bool Command(UINT id);
  // WM_MENUSELECT: the entry now highlighted, or none (the menu closed, the system menu).
  TMenuItem* Highlighted(WORD itemOrIndex, WORD flags, HMENU menu) const;
  // WM_MEASUREITEM and WM_DRAWITEM of an entry (CtlType ODT_MENU).
  void Measure(MEASUREITEMSTRUCT& measure) const;
  void Draw(const DRAWITEMSTRUCT& draw) const;
  // WM_MENUCHAR: Windows knows no access key of an entry it does not draw.
  LRESULT MenuChar(wchar_t key, HMENU menu) const;
  // After the window's DPI changed: a font at the new scale, every entry measured again.
  void Rescale();

 private:
  friend class MainWindowTestPeer;

  struct Entry {
    TMenuItem* item;
    HMENU parent;  // the menu the entry sits in
    UINT position;
    UINT id;      // 0 for an entry with a submenu
    HMENU popup;  // its submenu, or none
    std::wstring caption;
    Connection watch;
  };

  void AddEntries(HMENU menu, const std::vector<TMenuItem*>& items);
  void MakeFont();
  void Refresh(Entry& entry);
  // Width of the column before a submenu entry's caption, where its check mark goes.
  int CheckColumn() const;

  HWND owner_;
  FontCache& fonts_;
  HFONT font_ = nullptr;
  HMENU bar_ = nullptr;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::map<UINT, Entry*> byId_;
  std::map<HMENU, Entry*> byPopup_;
};

// The access key of a menu caption: the character after its single '&', upper case; 0 if none.
wchar_t AccessKey(const std::wstring& caption);
