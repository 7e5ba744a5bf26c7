// The browser edition's entry point: one editor per page, as one window per process elsewhere.
// The page calls the functions below with what the user does (page/page.js).

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "form/editor_form.h"
#include "form/messages.h"
#include "form/startup.h"
#include "savefile/backup.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/instance_lock.h"
#include "views/web/page_dialogs.h"
#include "views/web/window_view.h"
#include "widgets/application.h"

namespace {

// Where the settings live in the page's local storage.
constexpr const char* kSettingsKey = "tolvane95-edit/registry";

constexpr const char* kRestored = "元に戻しました";
constexpr const char* kBackupUnreadable = "バックアップを読み込めません";
constexpr const char* kDoneTitle = "Tolvane for Windows95";

struct Editor {
  explicit Editor(Places places) : application(std::move(places)) {
    application.SetMessageBoxRunner(&messageBoxes);
    application.SetFileDialogRunner(&filePickers);
  }
  TApplication application;
  PageMessageBoxes messageBoxes;
  PageFilePickers filePickers;
  std::unique_ptr<EditorForm> form;
  std::unique_ptr<WebWindow> window;
};

// The page's one editor, for as long as the page lives; none while another page has it.
Editor* editor = nullptr;

// clang-format off
EM_JS(void, PageAlreadyOpen, (), { Page.alreadyOpen(); });
EM_JS(void, PageReady, (), { Page.ready(); });
// clang-format on

WebWindow* Window() { return editor && editor->window ? editor->window.get() : nullptr; }

std::string JsonText(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

char* MallocCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

int main() {
  Places places;
  places.settingsStore = kSettingsKey;
  // A second page of the editor stays inert and says why.
  if (!AcquireInstanceLock(kInstanceLockName, places)) {
    PageAlreadyOpen();
    return 0;
  }
  static Editor instance(places);
  editor = &instance;
  TApplication& application = instance.application;
  try {
    application.SetTitle(Sjis("Tolvane for Windows95 エディタ"));
    instance.form = std::make_unique<EditorForm>(application);
    instance.form->Show();
    instance.window = std::make_unique<WebWindow>(*instance.form);
  } catch (const std::exception& e) {
    application.ShowException(e);
  }
  PageReady();
  return 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int WebTyped(const char* id, const char* text) {
  WebWindow* window = Window();
  return window && window->Typed(id, text) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void WebFocused(const char* id) {
  if (WebWindow* window = Window()) window->Focused(id);
}

EMSCRIPTEN_KEEPALIVE void WebStepped(const char* id, int up) {
  if (WebWindow* window = Window()) window->Stepped(id, up != 0);
}

EMSCRIPTEN_KEEPALIVE void WebPressed(const char* id) {
  if (WebWindow* window = Window()) window->Pressed(id);
}

EMSCRIPTEN_KEEPALIVE void WebChosen(const char* id) {
  if (WebWindow* window = Window()) window->Chosen(id);
}

EMSCRIPTEN_KEEPALIVE void WebHighlighted(const char* id) {
  if (WebWindow* window = Window()) window->Highlighted(id);
}

EMSCRIPTEN_KEEPALIVE void WebCloseRequested() {
  if (WebWindow* window = Window()) window->CloseRequested();
}

// The page is going out of sight, perhaps for good (a phone drops a page in the background
// without a word): the settings are kept now, as a close would keep them.
EMSCRIPTEN_KEEPALIVE void WebHidden() {
  if (!editor || !editor->form || editor->form->Closed()) return;
  TCloseAction action = TCloseAction::Free;
  editor->form->StoreSettings(editor->form.get(), action);
}

// A file dropped on the window, which the page has just taken by its name: opened as File > 開く
// would open it after choosing it.
EMSCRIPTEN_KEEPALIVE void WebOpenDropped(const char* name) {
  if (!editor || !editor->form || editor->form->Closed()) return;
  OpenFromCommandLine(*editor->form, name);
}

// The backups kept, newest first: a JSON array of {path, file, stamp, size}, malloc'd.
EMSCRIPTEN_KEEPALIVE char* WebBackups() {
  std::string json = "[";
  for (const Backup& backup : ListBackups()) {
    if (json.size() > 1) json += ",";
    json += "{\"path\":" + JsonText(backup.path) + ",\"file\":" + JsonText(backup.fileName) +
            ",\"stamp\":" + JsonText(backup.stamp) + ",\"size\":" + std::to_string(backup.size) +
            "}";
  }
  return MallocCopy(json + "]");
}

// Writes the backup at `path` back over a save the user picks, all or nothing, after keeping
// that file's own bytes as a backup in turn.
EMSCRIPTEN_KEEPALIVE void WebRestore(const char* path) {
  if (!editor || !editor->form) return;
  TApplication& application = editor->application;
  const std::string backupPath = path;
  application.Dispatch([&] {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = editor->form->SaveDialog.Filter();
    const std::optional<AnsiString> target = application.FileDialogs()->Run(request);
    if (!target) return;
    const RestoreOutcome outcome = RestoreBackup(backupPath, *target);
    if (outcome == RestoreOutcome::Restored) {
      application.MessageBox(Sjis(kRestored), Sjis(kDoneTitle), kMbOk);
      return;
    }
    ShowFileError(application, outcome == RestoreOutcome::BackupUnreadable ? kBackupUnreadable
                               : outcome == RestoreOutcome::CannotOpen     ? kCannotOpen
                               : outcome == RestoreOutcome::CannotBackUp   ? kCannotBackUp
                                                                           : kCannotWrite);
  });
}

}  // extern "C"
