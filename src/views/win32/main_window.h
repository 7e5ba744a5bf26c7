#pragma once

// The main window: a Win32 view of the headless form. It makes one Windows control per
// control at the layout's place, a menu bar from the form's menu, and keeps them in step with
// the form. A fixed-size top-level window whose outer size is the form's. Every size and
// position of the layout is scaled to the window's DPI, and again when the DPI changes.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "views/win32/control_views.h"
#include "views/win32/menu_bar_view.h"
#include "views/win32/text.h"
#include "widgets/controls.h"
#include "widgets/forms.h"

class MainWindow {
 public:
  // Made hidden; ShowCentred shows it.
  explicit MainWindow(TForm& form);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  TForm& Form() const { return form_; }

  // The first show, centred on the work area of the primary monitor.
  void ShowCentred();
  // Called once when the form has closed (by itself or through the close button).
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
  // Runs `task` once from inside the message loop, when the window gets to it.
  void PostTask(std::function<void()> task);

  void Refresh();

 private:
  // The tests reach the Windows controls behind the form's controls through it.
  friend class MainWindowTestPeer;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildControls();
  // The window moved to a display of another DPI: fonts, controls and menu at its scale, the
  // window where Windows suggests.
  void Rescale(UINT dpi, const RECT& suggested);
  void ApplySize();
  void PlaceStatusBar();
  void FocusActiveControl();
  ControlView* ViewFor(HWND child) const;
  HWND ChildFor(const TControl* control) const;
  // The form's outer size at the window's scale.
  SIZE ScaledSize() const;

  TForm& form_;
  HWND hwnd_ = nullptr;
  FontCache fonts_;
  std::unique_ptr<MenuBarView> menu_;
  Connection formWatch_;
  std::vector<std::unique_ptr<ControlView>> views_;
  std::map<HWND, ControlView*> viewsByHandle_;
  std::map<const TControl*, HWND> handles_;
  StatusBarView* statusBar_ = nullptr;
  std::vector<std::function<void()>> tasks_;
  std::function<void()> onClosed_;
  std::wstring shownCaption_;
  bool applyingSize_ = false;
  bool closedSeen_ = false;
  bool shownOnce_ = false;
};
