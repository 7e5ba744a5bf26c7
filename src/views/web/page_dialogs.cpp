#include "views/web/page_dialogs.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "services/cp932.h"

namespace {

// The page's side of each call is in page/page.js.
// clang-format off
EM_ASYNC_JS(void, PageMessageBox, (const char* text, const char* caption, int icon), {
  await Page.messageBox(UTF8ToString(text), UTF8ToString(caption), icon);
});
// The name of the file chosen, malloc'd; null when the user cancelled.
EM_ASYNC_JS(char*, PagePickFile, (int forSaving, const char* filter), {
  const name = await Page.pickFile(forSaving !== 0, UTF8ToString(filter));
  return name === null ? 0 : WebStorage.copyText(name);
});
// clang-format on

}  // namespace

int PageMessageBoxes::Show(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  PageMessageBox(Cp932ToUtf8(text).c_str(), Cp932ToUtf8(caption).c_str(),
                 static_cast<int>(flags & 0xF0u));
  // Every box of this program offers only OK, and closing it counts as OK.
  return kIdOk;
}

std::optional<AnsiString> PageFilePickers::Run(const FileDialogRequest& request) {
  const std::unique_ptr<char, decltype(&std::free)> name(
      PagePickFile(request.kind == FileDialogKind::Save, Cp932ToUtf8(request.filter).c_str()),
      &std::free);
  if (!name) return std::nullopt;
  // As a dialog gives back a name code page 932 cannot hold: with '?', which no file opens by.
  return PathToCp932(name.get());
}
