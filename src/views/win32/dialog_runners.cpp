#include "views/win32/dialog_runners.h"

#include <commdlg.h>

#include <vector>

#include "services/cp932.h"
#include "services/windows/system_library.h"
#include "services/windows/windows_text.h"
#include "views/win32/text.h"

std::wstring ToWin32Filter(const AnsiString& filter) {
  if (filter.empty()) return {};
  std::wstring result = ToWide(filter);
  for (wchar_t& c : result) {
    if (c == L'|') c = L'\0';
  }
  // An odd number of parts leaves a description without a pattern: it matches nothing new.
  result.push_back(L'\0');
  result.push_back(L'\0');
  return result;
}

int Win32MessageBoxRunner::Show(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  const HWND owner = owner_ && IsWindow(owner_) && IsWindowVisible(owner_) ? owner_ : nullptr;
  return MessageBoxW(owner, ToWide(text).c_str(), ToWide(caption).c_str(), flags);
}

DWORD Win32FileDialogRunner::Flags() { return OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_ENABLESIZING; }

std::optional<AnsiString> Win32FileDialogRunner::Run(const FileDialogRequest& request) {
  const std::wstring filter = ToWin32Filter(request.filter);
  const std::wstring initialDir = ToWide(request.initialDir);
  // Room for the longest path Windows hands back from these dialogs.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring preset = ToWide(request.fileName);
  std::copy_n(preset.begin(), std::min(preset.size(), file.size() - 1), file.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_ && IsWindow(owner_) && IsWindowVisible(owner_) ? owner_ : nullptr;
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  dialog.Flags = Flags();
  // comdlg32 is loaded when a dialog is first shown, not at every start.
  static const auto open =
      SystemFunction<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
  static const auto save =
      SystemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
  const auto run = request.kind == FileDialogKind::Save ? save : open;
  if (run == nullptr || !run(&dialog)) return std::nullopt;
  // As on Linux: a character code page 932 cannot hold exactly becomes '?', and the path then
  // fails to open with the command's own message instead of naming a look-alike file.
  return PathToCp932(WideToUtf8(file.data()));
}
