#pragma once

// The layout is drawn in the pixels of a 96-DPI display; the window shows it at its own DPI, as
// the Qt view shows it at its display's scale.

#include <windows.h>

constexpr UINT kLayoutDpi = 96;

class Scale {
 public:
  explicit Scale(UINT dpi = kLayoutDpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

  UINT Dpi() const { return dpi_; }
  // Layout pixels on this display, to the nearest pixel (halves away from zero, as Qt rounds
  // the geometry it scales): a position and a size each on its own.
  int operator()(int layoutPixels) const { return MulDiv(layoutPixels, dpi_, kLayoutDpi); }
  // Pixels of this display in layout pixels, to the nearest.
  int ToLayout(int pixels) const { return MulDiv(pixels, kLayoutDpi, dpi_); }

 private:
  UINT dpi_;
};

// The DPI the window is drawn at: its monitor's from Windows 10 1607 on, the system's before.
UINT WindowDpi(HWND hwnd);
