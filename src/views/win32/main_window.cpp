#include "views/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "widgets/application.h"

namespace {

constexpr wchar_t kWindowClass[] = L"Tolvane95EditMain";
// Runs the tasks posted with PostTask.
constexpr UINT kRunTasks = WM_APP + 1;
// Ids of the children; clear of IDOK and IDCANCEL, which the dialog keys send, and below the
// menu's command ids.
constexpr int kFirstControlId = 100;
// A window of fixed size with a caption and a close button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// The first icon group among the program's resources, by number or by name.
struct FirstIcon {
  LPWSTR id = nullptr;
  std::wstring name;
};

BOOL CALLBACK TakeFirstIcon(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  auto* target = reinterpret_cast<FirstIcon*>(found);
  if (IS_INTRESOURCE(name)) {
    target->id = name;
  } else {
    target->name = name;
    target->id = target->name.data();
  }
  return FALSE;
}

// The program's own icon, the first in its resources, if it has one.
HICON ProgramIcon(HINSTANCE instance, int size) {
  FirstIcon first;
  EnumResourceNamesW(instance, RT_GROUP_ICON, TakeFirstIcon, reinterpret_cast<LONG_PTR>(&first));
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
  // Made at the layout's size; its DPI is known once it is there, and ApplySize scales it.
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, ToWide(form_.Caption()).c_str(),
                          kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr,
                          nullptr, instance, this);
  fonts_.SetDpi(WindowDpi(hwnd_));
  if (TMainMenu* menu = form_.Menu()) {
    menu_ = std::make_unique<MenuBarView>(*menu, hwnd_, fonts_);
    // Windows measures the entries now, through this window: it must know its menu first.
    SetMenu(hwnd_, menu_->Handle());
  }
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
  // Windows puts each new child under the ones made before it, and moving one afterwards costs
  // several messages under Wine. So the children are made from the top of the form's stack down:
  // the status bar, which lies over everything, first, then the form's list from its end, as the
  // form lists its controls bottom first.
  const std::vector<TControl*>& controls = form_.Controls();
  std::vector<size_t> order(controls.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  std::stable_partition(order.begin(), order.end(), [&](size_t i) {
    return dynamic_cast<TStatusBar*>(controls[i]) != nullptr;
  });
  std::vector<std::unique_ptr<ControlView>> made(controls.size());
  for (const size_t index : order) {
    TControl* control = controls[index];
    const int id = kFirstControlId + static_cast<int>(index);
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
      auto barView = std::make_unique<StatusBarView>(*bar, hwnd_, id, fonts_);
      statusBar_ = barView.get();
      view = std::move(barView);
    }
    if (!view) continue;
    viewsByHandle_.emplace(view->Handle(), view.get());
    handles_.emplace(control, view->Handle());
    made[index] = std::move(view);
  }
  // Refreshed in the form's order, as before.
  for (std::unique_ptr<ControlView>& view : made) {
    if (view) views_.push_back(std::move(view));
  }

  // Tab goes through the stops in z-order, so the edit boxes follow one another in TabOrder
  // there; nothing else is a stop.
  const std::vector<TMaskEdit*> stops = form_.TabStops();
  for (size_t i = 1; i < stops.size(); ++i) {
    const HWND stop = handles_.at(stops[i]);
    const HWND previous = handles_.at(stops[i - 1]);
    if (GetWindow(stop, GW_HWNDPREV) == previous) continue;
    SetWindowPos(stop, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  PlaceStatusBar();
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
  // The form's size is the outer one, so the frame is centred, not just the client. A window
  // larger than the work area keeps its caption and menu on it.
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(hwnd_, nullptr,
               std::max<int>(work.left, work.left + (work.right - work.left - width) / 2),
               std::max<int>(work.top, work.top + (work.bottom - work.top - height) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (form_.Visible() && !form_.Closed()) {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
  }
}

SIZE MainWindow::ScaledSize() const {
  const Scale& scale = fonts_.Scaling();
  return {scale(form_.Width()), scale(form_.Height())};
}

void MainWindow::ApplySize() {
  if (applyingSize_ || form_.Width() <= 0 || form_.Height() <= 0 || !hwnd_) return;
  const SIZE size = ScaledSize();
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  if (outer.right - outer.left == size.cx && outer.bottom - outer.top == size.cy) return;
  applyingSize_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  applyingSize_ = false;
  PlaceStatusBar();
}

void MainWindow::Rescale(UINT dpi, const RECT& suggested) {
  fonts_.SetDpi(dpi);
  applyingSize_ = true;
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  applyingSize_ = false;
  // Windows' suggestion is the old size scaled; the form's size at the new scale may round
  // otherwise by a pixel.
  ApplySize();
  if (menu_) menu_->Rescale();
  for (const auto& view : views_) view->Refresh();
  PlaceStatusBar();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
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
      if (HIWORD(wParam) == 0 && menu_) menu_->Command(LOWORD(wParam));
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
      if (item->CtlType == ODT_MENU) {
        if (menu_) menu_->Draw(*item);
        return TRUE;
      }
      if (ControlView* view = ViewFor(item->hwndItem)) {
        view->Draw(*item);
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_MENU && menu_) {
        menu_->Measure(*item);
        return TRUE;
      }
      break;
    }
    case WM_MENUCHAR:
      if (menu_ && !(HIWORD(wParam) & MF_SYSMENU)) {
        return menu_->MenuChar(static_cast<wchar_t>(LOWORD(wParam)),
                               reinterpret_cast<HMENU>(lParam));
      }
      break;
    case WM_MENUSELECT:
      form_.UserHighlighted(menu_ ? menu_->Highlighted(LOWORD(wParam), HIWORD(wParam),
                                                       reinterpret_cast<HMENU>(lParam))
                                  : nullptr);
      return 0;
    case WM_DPICHANGED:
      Rescale(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_EXITMENULOOP:
      form_.UserHighlighted(nullptr);
      return 0;
    case WM_GETMINMAXINFO:
      // Neither the user nor Windows sizes the window; only the form does.
      if (form_.Width() > 0 && form_.Height() > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE size = ScaledSize();
        info->ptMinTrackSize = info->ptMaxTrackSize = {size.cx, size.cy};
        return 0;
      }
      break;
    case WM_SIZE: {
      PlaceStatusBar();
      if (applyingSize_ || wParam == SIZE_MINIMIZED || form_.Closed() || views_.empty()) break;
      // A size from outside: the form decides what comes of it, in the layout's pixels.
      RECT outer{};
      GetWindowRect(hwnd_, &outer);
      const SIZE size = ScaledSize();
      const int width = outer.right - outer.left;
      const int height = outer.bottom - outer.top;
      if (width != size.cx || height != size.cy) {
        const Scale& scale = fonts_.Scaling();
        form_.UserResized(scale.ToLayout(width), scale.ToLayout(height));
      }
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
