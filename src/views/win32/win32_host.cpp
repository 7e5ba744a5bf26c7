#include "views/win32/win32_host.h"

#include <commctrl.h>
#include <stdlib.h>

#include "form/editor_form.h"
#include "services/windows/console.h"
#include "services/windows/windows_text.h"
#include "views/win32/main_window.h"
#include "widgets/application.h"

void Win32Host::Initialise(TApplication& application) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  application.SetMessageBoxRunner(&messageBoxes_);
  application.SetFileDialogRunner(&fileDialogs_);
}

std::vector<std::string> Utf8ProgramArguments() { return Utf8Arguments(__argc, __wargv); }

std::vector<std::string> Win32Host::Arguments() const { return Utf8ProgramArguments(); }

void Win32Host::PumpUntilClosed(const MainWindow& window) {
  MSG message;
  while (!window.Form().Closed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window.Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Host::RunMessageLoop(EditorForm& form, const std::function<void()>& whenShown) {
  MainWindow window(form);
  messageBoxes_.SetOwner(window.Handle());
  fileDialogs_.SetOwner(window.Handle());
  window.ShowCentred();
  // From inside the loop, so that a message box it shows has the visible window as owner.
  if (whenShown && !form.Closed()) window.PostTask(whenShown);
  if (!form.Closed()) PumpUntilClosed(window);
  messageBoxes_.SetOwner(nullptr);
  fileDialogs_.SetOwner(nullptr);
}
