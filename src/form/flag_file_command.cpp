#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "form/editor_form.h"
#include "form/messages.h"
#include "savefile/backup.h"
#include "savefile/flag_file_format.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"
#include "services/cp932.h"
#include "services/files.h"
#include "widgets/application.h"

namespace {

constexpr const char* kFlagFilter = "フラグファイル|Flag08";

constexpr const char* kDoneTitle = "Tolvane for Windows95";
constexpr const char* kDone = "書き換えました";

// File > Open shares the dialog: its own filter and preset name come back however the command
// ends, an exception included.
class DialogPresetKeeper {
 public:
  explicit DialogPresetKeeper(TOpenDialog& dialog)
      : dialog_(dialog), filter_(dialog.Filter()), fileName_(dialog.FileName()) {}
  ~DialogPresetKeeper() {
    dialog_.SetFilter(filter_);
    dialog_.SetFileName(fileName_);
  }
  DialogPresetKeeper(const DialogPresetKeeper&) = delete;
  DialogPresetKeeper& operator=(const DialogPresetKeeper&) = delete;

 private:
  TOpenDialog& dialog_;
  AnsiString filter_;
  AnsiString fileName_;
};

}  // namespace

void EditorForm::EnableMusicAndCg(TObject*) { RewriteFlagFile(1); }
void EditorForm::ClearMusicAndCg(TObject*) { RewriteFlagFile(0); }

void EditorForm::RewriteFlagFile(uint8_t value) {
  OpenDialog.SetInitialDir(SaveFolder);
  const DialogPresetKeeper keeper(OpenDialog);
  OpenDialog.SetFilter(Sjis(kFlagFilter));
  OpenDialog.SetFileName(AnsiString(kFlagFileName));
  if (!OpenDialog.Execute()) return;

  const AnsiString path = OpenDialog.FileName();
  // Write-through, so that "rewritten" is only said once the bytes are on the disk.
  FileHandle file = FileHandle::OpenExisting(path, true);
  const std::optional<uint32_t> size = file.IsOpen() ? file.Size() : std::nullopt;
  if (!size) {
    ShowFileError(Application(), kCannotOpen);
    return;
  }

  // The folder the user went to is where the dialogs start next, whatever the file turns out
  // to be.
  const std::optional<PathParts> parts = SplitPath(path);
  if (parts) SaveFolder = parts->folder;

  // Too short to hold every flag, or far too large to be the flag file: not read at all.
  if (*size < kFlagFileMinSize || *size > kMaxGameFileSize) {
    ShowFileError(Application(), kNotFlagFile);
    return;
  }
  FileContents contents = file.ReadAll(kMaxGameFileSize);
  if (ShowReadFailure(Application(), contents.status, kFlagRewriteRefusal)) return;
  std::vector<uint8_t>& buffer = contents.bytes;

  // Only the game's flag file carries its marker; a save picked by mistake would lose 2776
  // of its bytes without a word, so it is refused like a file too short.
  if (buffer.size() < kFlagFileMinSize || !IsFlagFile(buffer)) {
    ShowFileError(Application(), kNotFlagFile);
    return;
  }

  for (const FlagRange& range : kFlagRanges) {
    std::fill(buffer.begin() + range.first, buffer.begin() + range.last + 1, value);
  }

  // The file's bytes are kept just before they are replaced, while other commands wait.
  const ReplaceResult written = file.ReplaceContents(buffer, [&](std::span<const uint8_t> held) {
    return BackUp(Application().GetPlaces().backupFolder, parts ? parts->name : path, held);
  });
  file.Close();
  if (written != ReplaceResult::Replaced) {
    ShowFileError(Application(), ReplaceFailureMessage(written));
    return;
  }
  Application().MessageBox(Sjis(kDone), Sjis(kDoneTitle), kMbOk);
}
