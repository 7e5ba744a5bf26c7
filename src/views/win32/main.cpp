#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "form/startup.h"
#include "services/windows/windows_text.h"
#include "views/win32/win32_host.h"

namespace {

// A program of the GUI subsystem has no console: what it would print shows in a box.
void ShowText(const std::string& text, UINT icon) {
  if (text.empty()) return;
  const std::wstring wide = Utf8ToWide(text).value_or(L"");
  MessageBoxW(nullptr, wide.c_str(), L"tolvane95-edit", MB_OK | icon);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> arguments = Utf8ProgramArguments();
  // Before the lock: the usage text needs no window of the editor's.
  std::vector<const char*> argv{"tolvane95-edit"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  if (AsksForHelp(static_cast<int>(argv.size()), argv.data())) {
    ShowText(kEditorUsage, MB_ICONINFORMATION);
    return 0;
  }
  Win32Host host;
  std::ostringstream err;
  const int exitCode = RunEditor(host, err);
  ShowText(err.str(), MB_ICONEXCLAMATION);
  return exitCode;
}
