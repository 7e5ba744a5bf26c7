#pragma once

// The main window as data: one row per control, menu entry and dialog, with the
// properties the form builds itself from. Texts are UTF-8 here and converted to code
// page 932 once, when the form applies them.

#include <span>
#include <string_view>

#include "widgets/controls.h"

enum class LayoutFont {
  Window,   // "ＭＳ Ｐゴシック", 12 px: everything that names no font of its own
  Heading,  // "ＭＳ Ｐゴシック", 19 px, bold: section headings
  Unit,     // "ＭＳ Ｐゴシック", 13 px: unit labels and heroine names
  Item,     // "ＭＳ Ｐゴシック", 12 px: item names
  Name,     // "ＭＳ ゴシック", 11 px: the player-name box
};

struct ControlLayout {
  std::string_view name;
  std::string_view formName;  // the old window's name for the control
  int left = 0, top = 0, width = 0, height = 0;
  std::string_view caption = {};
  LayoutFont font = LayoutFont::Window;
  bool autoSize = false;
  int maxLength = 0;
  TImeMode ime = TImeMode::DontCare;
  int tabOrder = -1;                    // edit boxes only
  int min = 0, max = 0, increment = 1;  // spinners only
  int groupIndex = 0;                   // speed buttons only
  bool opaque = false;                  // labels painted in the window's colour
};

struct MenuLayout {
  std::string_view name;
  std::string_view formName;  // the old window's name for the entry
  std::string_view parent;    // empty: on the menu bar
  std::string_view caption;
  std::string_view hint = {};
  bool enabled = true;
  bool checked = false;
  int groupIndex = 0;
};

struct DialogLayout {
  std::string_view name;
  std::string_view filter;
};

struct WindowLayout {
  std::string_view caption;
  int clientWidth, clientHeight;
  std::string_view menuName;
};

const WindowLayout& MainWindowLayout();
std::span<const ControlLayout> MainWindowControls();
std::span<const MenuLayout> MainWindowMenu();
std::span<const DialogLayout> MainWindowDialogs();
// The controls by name, bottom first: the order the old window declared them in.
std::span<const std::string_view> MainWindowStackingOrder();

// The font of a layout row, as the controls hold it (name in code page 932).
TFont FontOf(LayoutFont font);

// Height of the status bar, which sits on the bottom edge of the client area.
constexpr int kStatusBarHeight = 20;
