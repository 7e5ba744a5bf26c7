#include "views/win32/menu_bar_view.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "resources/layout.h"

namespace {

// Clear of the children's ids and of IDOK and IDCANCEL, which the dialog keys send.
constexpr UINT kFirstCommandId = 1000;

// Beside what Windows adds on its own (room for two average characters of its menu font), in
// layout pixels: above and below a caption, after a submenu entry's caption, and the column of
// its check mark.
constexpr int kBarPadding = 4;
constexpr int kEntryPadding = 6;
constexpr int kEntryEnd = 12;
constexpr int kCheckColumn = 18;
// The check mark, Windows' own shape on a grid of 7 by 7 layout pixels.
constexpr int kCheckGrid = 7;
constexpr POINT kCheckShape[] = {{0, 2}, {2, 4}, {6, 0}, {6, 3}, {2, 7}, {0, 5}};

// Japanese Windows draws its menus in one of the first three; the IPA fonts, which Wine finds
// on Linux, have the fourth. All four are proportional: in the layout's window face, which Wine
// maps to the fixed-pitch IPAGothic, the bar takes two lines in a 400-pixel window.
constexpr const wchar_t* kMenuFaces[] = {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic",
                                         L"IPAPGothic"};

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The first of the menu faces that is installed, else the layout's window face.
std::wstring MenuFace() {
  HDC screen = GetDC(nullptr);
  std::wstring chosen;
  for (const wchar_t* face : kMenuFaces) {
    LOGFONTW wanted{};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    std::wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      chosen = face;
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  if (chosen.empty()) chosen = ToWide(FontOf(LayoutFont::Window).Name);
  return chosen.substr(0, LF_FACESIZE - 1);
}

wchar_t UpperCase(wchar_t c) {
  // CharUpperW converts a single character passed in the pointer's low word.
  const auto converted =
      reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c))));
  return static_cast<wchar_t>(converted & 0xFFFF);
}

void DrawCheck(HDC dc, const RECT& column, COLORREF ink, const Scale& scale) {
  const int side = scale(kCheckGrid);
  const int left = column.left + (column.right - column.left - side) / 2;
  const int top = column.top + (column.bottom - column.top - side) / 2;
  POINT points[std::size(kCheckShape)];
  for (size_t i = 0; i < std::size(kCheckShape); ++i) {
    points[i] = {left + MulDiv(kCheckShape[i].x, side, kCheckGrid),
                 top + MulDiv(kCheckShape[i].y, side, kCheckGrid)};
  }
  HBRUSH brush = CreateSolidBrush(ink);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, points, static_cast<int>(std::size(points)));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace

wchar_t AccessKey(const std::wstring& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    // "&&" is an ampersand shown as such.
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    return UpperCase(caption[i + 1]);
  }
  return 0;
}

MenuBarView::MenuBarView(TMainMenu& menu, HWND owner, FontCache& fonts)
    : owner_(owner), fonts_(fonts) {
  MakeFont();
  bar_ = CreateMenu();
  AddEntries(bar_, menu.Items());
}

MenuBarView::~MenuBarView() {
  if (font_) DeleteObject(font_);
}

void MenuBarView::MakeFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The system's metrics are those of its own DPI; the window may be on a display of another.
  HDC screen = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  LOGFONTW font = metrics.lfMenuFont;
  // 9 points, Windows' own menu size, should the system give none.
  if (font.lfHeight == 0) font.lfHeight = -MulDiv(9, systemDpi, 72);
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(fonts_.Scaling().Dpi()), systemDpi);
  font.lfWidth = 0;
  font.lfCharSet = SHIFTJIS_CHARSET;
  static const std::wstring face = MenuFace();
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
  std::copy(face.begin(), face.end(), font.lfFaceName);
  if (font_) DeleteObject(font_);
  font_ = CreateFontIndirectW(&font);
}

void MenuBarView::AddEntries(HMENU menu, const std::vector<TMenuItem*>& items) {
  UINT position = 0;
  for (TMenuItem* item : items) {
    auto entry = std::make_unique<Entry>();
    Entry* raw = entry.get();
    entry->item = item;
    entry->parent = menu;
    entry->position = position++;
    // With MF_OWNERDRAW the last argument is the entry's data; its caption is set just below.
    const auto data = reinterpret_cast<LPCWSTR>(raw);
    if (item->Items().empty()) {
      entry->id = kFirstCommandId + static_cast<UINT>(entries_.size());
      AppendMenuW(menu, MF_OWNERDRAW, entry->id, data);
      byId_.emplace(entry->id, raw);
    } else {
      entry->popup = CreatePopupMenu();
      AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(entry->popup), data);
      byPopup_.emplace(entry->popup, raw);
    }
    entry->watch = item->StateChanged.Connect([this, raw] { Refresh(*raw); });
    entries_.push_back(std::move(entry));
    Refresh(*raw);
    if (raw->popup) AddEntries(raw->popup, item->Items());
  }
}

void MenuBarView::Refresh(Entry& entry) {
  // The caption keeps its '&': it is drawn underlined, and read out by screen readers.
  entry.caption = ToWide(entry.item->Caption());
  std::wstring text = entry.caption;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // Setting the type again has Windows measure the entry again.
  info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_STATE;
  info.fType = MFT_OWNERDRAW;
  info.dwTypeData = text.data();
  info.dwItemData = reinterpret_cast<ULONG_PTR>(&entry);
  info.fState = (entry.item->Enabled() ? MFS_ENABLED : MFS_GRAYED) |
                (entry.item->Checked() ? MFS_CHECKED : MFS_UNCHECKED);
  SetMenuItemInfoW(entry.parent, entry.position, TRUE, &info);
  if (entry.parent == bar_) DrawMenuBar(owner_);
}

void MenuBarView::Rescale() {
  MakeFont();
  for (const auto& entry : entries_) Refresh(*entry);
}

bool MenuBarView::Command(UINT id) {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return false;
  Entry& entry = *found->second;
  entry.item->UserClick();
  // Windows may have drawn the entry as it was; it shows what the item holds.
  Refresh(entry);
  return true;
}

TMenuItem* MenuBarView::Highlighted(WORD itemOrIndex, WORD flags, HMENU menu) const {
  // The menu closed, or the system menu is open.
  if ((flags == 0xFFFF && !menu) || (flags & MF_SYSMENU)) return nullptr;
  if (flags & MF_POPUP) {
    const auto found = byPopup_.find(GetSubMenu(menu, itemOrIndex));
    return found == byPopup_.end() ? nullptr : found->second->item;
  }
  const auto found = byId_.find(itemOrIndex);
  return found == byId_.end() ? nullptr : found->second->item;
}

int MenuBarView::CheckColumn() const { return fonts_.Scaling()(kCheckColumn); }

void MenuBarView::Measure(MEASUREITEMSTRUCT& measure) const {
  const auto* entry = reinterpret_cast<const Entry*>(measure.itemData);
  if (!entry) return;
  HDC dc = GetDC(owner_);
  HGDIOBJ old = SelectObject(dc, font_ ? font_ : fonts_.Window());
  RECT text{};
  DrawTextW(dc, entry->caption.c_str(), static_cast<int>(entry->caption.size()), &text,
            DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(owner_, dc);
  const Scale& scale = fonts_.Scaling();
  const int width = text.right - text.left;
  const int height = text.bottom - text.top;
  if (entry->parent == bar_) {
    measure.itemWidth = static_cast<UINT>(width);
    measure.itemHeight = static_cast<UINT>(height + scale(kBarPadding));
  } else {
    measure.itemWidth = static_cast<UINT>(CheckColumn() + width + scale(kEntryEnd));
    measure.itemHeight = static_cast<UINT>(height + scale(kEntryPadding));
  }
}

void MenuBarView::Draw(const DRAWITEMSTRUCT& draw) const {
  const auto* entry = reinterpret_cast<const Entry*>(draw.itemData);
  if (!entry) return;
  const bool onBar = entry->parent == bar_;
  const bool highlighted = (draw.itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
  const bool grey = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  BOOL flat = FALSE;
  SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0);
  int background = COLOR_MENU;
  if (highlighted) {
    background = flat ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT;
  } else if (onBar && flat) {
    background = COLOR_MENUBAR;
  }
  FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(background));
  const COLORREF ink = GetSysColor(grey          ? COLOR_GRAYTEXT
                                   : highlighted ? COLOR_HIGHLIGHTTEXT
                                                 : COLOR_MENUTEXT);

  RECT text = draw.rcItem;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  // Windows hides the access keys' underlines until the keyboard is used, where set so.
  if (draw.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  if (onBar) {
    format |= DT_CENTER;
  } else {
    RECT column = draw.rcItem;
    column.right = column.left + CheckColumn();
    if (draw.itemState & ODS_CHECKED) DrawCheck(draw.hDC, column, ink, fonts_.Scaling());
    text.left = column.right;
  }
  const int oldMode = SetBkMode(draw.hDC, TRANSPARENT);
  const COLORREF oldInk = SetTextColor(draw.hDC, ink);
  HGDIOBJ oldFont = SelectObject(draw.hDC, font_ ? font_ : fonts_.Window());
  DrawTextW(draw.hDC, entry->caption.c_str(), static_cast<int>(entry->caption.size()), &text,
            format);
  SelectObject(draw.hDC, oldFont);
  SetTextColor(draw.hDC, oldInk);
  SetBkMode(draw.hDC, oldMode);
}

LRESULT MenuBarView::MenuChar(wchar_t key, HMENU menu) const {
  const wchar_t wanted = UpperCase(key);
  for (const auto& entry : entries_) {
    if (entry->parent == menu && wanted != 0 && AccessKey(entry->caption) == wanted) {
      return MAKELRESULT(entry->position, MNC_EXECUTE);
    }
  }
  return MAKELRESULT(0, MNC_IGNORE);
}
