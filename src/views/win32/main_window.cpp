#include "views/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "widgets/application.h"

namespace {

constexpr wchar_t kWindowClass[] = L"Tolvane95EditMain";
// Runs the tasks posted with PostTask.
constexpr UINT kRunTasks = WM_APP + 1;
// Ids of the children, then of the menu commands; clear of IDOK and IDCANCEL, which the
// dialog keys send.
constexpr int kFirstControlId = 100;
constexpr UINT kFirstCommandId = 1000;
// A window of fixed size with a caption and a close button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// The program's own icon, the first in its resources, if it has one.
HICON ProgramIcon(HINSTANCE instance, int size) {
  struct First {
    LPWSTR id = nullptr;
    std::wstring name;
  } first;
  EnumResourceNamesW(
      instance, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        auto* target = reinterpret_cast<First*>(found);
        if (IS_INTRESOURCE(name)) {
          target->id = name;
        } else {
          target->name = name;
          target->id = target->name.data();
        }
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first));
  if (!first.id) return LoadIconW(nullptr, IDI_APPLICATION);
  return static_cast<HICON>(
      LoadImageW(instance, first.id, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  static const bool registered = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    windowClass.hIcon = ProgramIcon(instance, GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = ProgramIcon(instance, GetSystemMetrics(SM_CXSMICON));
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

MainWindow::MainWindow(TForm& form) : form_(form) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, &WindowProc);
  const int width = form_.Width() > 0 ? form_.Width() : CW_USEDEFAULT;
  const int height = form_.Height() > 0 ? form_.Height() : CW_USEDEFAULT;
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, ToWide(form_.Caption()).c_str(),
                          kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr,
                          nullptr, instance, this);
  BuildMenu();
  BuildControls();
  formWatch_ = form_.StateChanged.Connect([this] { Refresh(); });
  Refresh();
}

MainWindow::~MainWindow() {
  formWatch_.Disconnect();
  if (hwnd_) {
    // The window's last messages need not reach a view half torn down.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void MainWindow::BuildControls() {
  int id = kFirstControlId;
  for (TControl* control : form_.Controls()) {
    std::unique_ptr<ControlView> view;
    if (auto* edit = dynamic_cast<TMaskEdit*>(control)) {
      view = std::make_unique<EditView>(*edit, hwnd_, id, fonts_);
    } else if (auto* spinner = dynamic_cast<TUpDown*>(control)) {
      view = std::make_unique<SpinnerView>(*spinner, hwnd_, id, fonts_);
    } else if (auto* label = dynamic_cast<TLabel*>(control)) {
      view = std::make_unique<LabelView>(*label, hwnd_, id, fonts_);
    } else if (auto* shape = dynamic_cast<TShape*>(control)) {
      view = std::make_unique<ShapeView>(*shape, hwnd_, id, fonts_);
    } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
      view = std::make_unique<SpeedButtonView>(*button, hwnd_, id, fonts_);
    } else if (auto* bar = dynamic_cast<TStatusBar*>(control)) {
      auto made = std::make_unique<StatusBarView>(*bar, hwnd_, id, fonts_);
      statusBar_ = made.get();
      view = std::move(made);
    }
    if (!view) continue;
    ++id;
    // Each new child goes over the ones before it; the form lists them bottom first.
    SetWindowPos(view->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    viewsByHandle_.emplace(view->Handle(), view.get());
    handles_.emplace(control, view->Handle());
    views_.push_back(std::move(view));
  }
  if (statusBar_) {
    SetWindowPos(statusBar_->Handle(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  // Tab goes through the stops in z-order, so the edit boxes follow one another in TabOrder
  // there; nothing else is a stop.
  const std::vector<TMaskEdit*> stops = form_.TabStops();
  for (size_t i = 1; i < stops.size(); ++i) {
    SetWindowPos(handles_.at(stops[i]), handles_.at(stops[i - 1]), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  PlaceStatusBar();
}

void MainWindow::BuildMenu() {
  TMainMenu* mainMenu = form_.Menu();
  if (!mainMenu) return;
  menuBar_ = CreateMenu();
  AddMenuEntries(menuBar_, mainMenu->Items());
  SetMenu(hwnd_, menuBar_);
}

void MainWindow::AddMenuEntries(HMENU menu, const std::vector<TMenuItem*>& items) {
  UINT position = 0;
  for (TMenuItem* item : items) {
    auto entry = std::make_unique<MenuEntry>();
    entry->item = item;
    entry->parent = menu;
    entry->position = position++;
    const std::wstring caption = ToWide(item->Caption());
    if (item->Items().empty()) {
      entry->id = kFirstCommandId + static_cast<UINT>(menuEntries_.size());
      AppendMenuW(menu, MF_STRING, entry->id, caption.c_str());
      entriesById_.emplace(entry->id, entry.get());
    } else {
      entry->popup = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(entry->popup),
                  caption.c_str());
      entriesByPopup_.emplace(entry->popup, entry.get());
    }
    MenuEntry* raw = entry.get();
    entry->watch = item->StateChanged.Connect([this, raw] { RefreshMenuEntry(*raw); });
    menuEntries_.push_back(std::move(entry));
    RefreshMenuEntry(*raw);
    if (raw->popup) AddMenuEntries(raw->popup, item->Items());
  }
}

void MainWindow::RefreshMenuEntry(MenuEntry& entry) {
  // The caption keeps its '&': Windows underlines the access key as the old menu did.
  std::wstring caption = ToWide(entry.item->Caption());
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_STATE;
  info.dwTypeData = caption.data();
  info.fState = (entry.item->Enabled() ? MFS_ENABLED : MFS_GRAYED) |
                (entry.item->Checked() ? MFS_CHECKED : MFS_UNCHECKED);
  SetMenuItemInfoW(entry.parent, entry.position, TRUE, &info);
  if (entry.parent == menuBar_ && hwnd_) DrawMenuBar(hwnd_);
}

void MainWindow::MenuSelected(WORD itemOrIndex, WORD flags, HMENU menu) {
  const MenuEntry* entry = nullptr;
  if (flags == 0xFFFF && !menu) {
    entry = nullptr;  // the menu closed
  } else if (flags & MF_SYSMENU) {
    entry = nullptr;
  } else if (flags & MF_POPUP) {
    const auto found = entriesByPopup_.find(GetSubMenu(menu, itemOrIndex));
    if (found != entriesByPopup_.end()) entry = found->second;
  } else {
    const auto found = entriesById_.find(itemOrIndex);
    if (found != entriesById_.end()) entry = found->second;
  }
  form_.UserHighlighted(entry ? entry->item : nullptr);
}

HWND MainWindow::ChildFor(const TControl* control) const {
  const auto found = handles_.find(control);
  return found == handles_.end() ? nullptr : found->second;
}

ControlView* MainWindow::ViewFor(HWND child) const {
  const auto found = viewsByHandle_.find(child);
  return found == viewsByHandle_.end() ? nullptr : found->second;
}

void MainWindow::PostTask(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  PostMessageW(hwnd_, kRunTasks, 0, 0);
}

void MainWindow::Refresh() {
  const std::wstring caption = ToWide(form_.Caption());
  if (caption != shownCaption_) {
    shownCaption_ = caption;
    SetWindowTextW(hwnd_, caption.c_str());
  }
  ApplySize();
  FocusActiveControl();

  if (form_.Closed()) {
    if (closedSeen_) return;
    closedSeen_ = true;
    ShowWindow(hwnd_, SW_HIDE);
    if (onClosed_) onClosed_();
    return;
  }
  if (shownOnce_) {
    const bool visible = IsWindowVisible(hwnd_) != FALSE;
    if (visible != form_.Visible()) ShowWindow(hwnd_, form_.Visible() ? SW_SHOW : SW_HIDE);
  }
}

void MainWindow::FocusActiveControl() {
  TControl* active = form_.ActiveControl();
  if (!active || !IsWindowVisible(hwnd_) || GetActiveWindow() != hwnd_) return;
  if (HWND child = ChildFor(active); child && GetFocus() != child) SetFocus(child);
}

void MainWindow::ShowCentred() {
  shownOnce_ = true;
  ApplySize();
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  // The form's size is the outer one, so the frame is centred, not just the client.
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (form_.Visible() && !form_.Closed()) {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
  }
}

void MainWindow::ApplySize() {
  const int width = form_.Width();
  const int height = form_.Height();
  if (applyingSize_ || width <= 0 || height <= 0 || !hwnd_) return;
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  if (outer.right - outer.left == width && outer.bottom - outer.top == height) return;
  applyingSize_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  applyingSize_ = false;
  PlaceStatusBar();
}

void MainWindow::PlaceStatusBar() {
  if (!statusBar_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  statusBar_->Place(client.right, client.bottom);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Before the constructor has the handle (creation) and after the destructor began: Windows'
  // own handling.
  if (!window || window->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  return window->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      if (lParam != 0) {
        if (ControlView* view = ViewFor(reinterpret_cast<HWND>(lParam))) {
          view->Command(HIWORD(wParam));
        }
        return 0;
      }
      if (HIWORD(wParam) != 0) return 0;
      const auto found = entriesById_.find(LOWORD(wParam));
      if (found == entriesById_.end()) return 0;
      MenuEntry& entry = *found->second;
      entry.item->UserClick();
      // Windows may have drawn the entry as it was; it shows what the item holds.
      RefreshMenuEntry(entry);
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (ControlView* view = ViewFor(header->hwndFrom)) return view->Notify(*header);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      if (ControlView* view = ViewFor(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = view->ColorStatic(reinterpret_cast<HDC>(wParam))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (ControlView* view = ViewFor(item->hwndItem)) {
        view->Draw(*item);
        return TRUE;
      }
      break;
    }
    case WM_MENUSELECT:
      MenuSelected(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      return 0;
    case WM_EXITMENULOOP:
      form_.UserHighlighted(nullptr);
      return 0;
    case WM_GETMINMAXINFO:
      // Neither the user nor Windows sizes the window; only the form does.
      if (form_.Width() > 0 && form_.Height() > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = info->ptMaxTrackSize = {form_.Width(), form_.Height()};
        return 0;
      }
      break;
    case WM_SIZE: {
      PlaceStatusBar();
      if (applyingSize_ || wParam == SIZE_MINIMIZED || form_.Closed() || views_.empty()) break;
      // A size from outside: the form decides what comes of it.
      RECT outer{};
      GetWindowRect(hwnd_, &outer);
      const int width = outer.right - outer.left;
      const int height = outer.bottom - outer.top;
      if (width != form_.Width() || height != form_.Height()) form_.UserResized(width, height);
      ApplySize();
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        // The focus goes back to the box that had it, or the first stop.
        if (HWND child = ChildFor(form_.ActiveControl())) {
          SetFocus(child);
        } else if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) {
          SetFocus(first);
        }
        return 0;
      }
      break;
    case WM_CLOSE:
      form_.UserClose();
      Refresh();
      return 0;
    case kRunTasks: {
      std::vector<std::function<void()>> tasks;
      tasks.swap(tasks_);
      for (const auto& task : tasks) {
        if (!form_.Closed()) task();
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}
