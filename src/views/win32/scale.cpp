#include "views/win32/scale.h"

#include "services/windows/system_library.h"

namespace {
// Windows 10 1607 and later only; the program starts on Windows 7.
typedef UINT WINAPI GetDpiForWindowFunction(HWND);
}  // namespace

UINT WindowDpi(HWND hwnd) {
  static const auto forWindow =
      SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (forWindow != nullptr) {
    if (const UINT dpi = forWindow(hwnd); dpi > 0) return dpi;
  }
  HDC dc = GetDC(hwnd);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(hwnd, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}
