#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "fields/field_table.h"
#include "form/editor_form.h"
#include "form/messages.h"
#include "savefile/backup.h"
#include "savefile/flag_file_format.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"
#include "services/cp932.h"
#include "services/files.h"
#include "widgets/application.h"

void EditorForm::SaveAs(TObject*) {
  // Enabled only while an image is held; anything smaller could not take the fields.
  if (!SaveImage::CanHold(Image.Size())) return;

  SaveDialog.SetInitialDir(SaveFolder);
  SaveDialog.SetFileName(SaveFileName);
  if (!SaveDialog.Execute()) return;
  const AnsiString path = SaveDialog.FileName();

  FileHandle file = FileHandle::OpenExisting(path, /*writeThrough=*/true);
  if (!file.IsOpen()) {
    ShowFileError(Application(), kCannotOpen);
    return;
  }
  const std::optional<PathParts> parts = SplitPath(path);
  if (parts) {
    SaveFolder = parts->folder;
    SaveFileName = parts->name;
  }
  if (IsFlagFileName(parts ? parts->name : path)) {
    ShowFileError(Application(), kNotSaveFile);
    return;
  }

  // The image goes over the file's own bytes: a tail beyond it stays as it was. The flag file
  // is told by what it holds, whatever name or link led here, and nothing far larger than a
  // save is read at all.
  FileContents target = file.ReadAll(kMaxGameFileSize);
  if (ShowReadFailure(Application(), target.status, kSaveAsRefusal)) return;
  if (IsFlagFile(target.bytes)) {
    ShowFileError(Application(), kNotSaveFile);
    return;
  }

  // A failed write must leave the image as it was, so keep a copy until the file has it.
  SaveImage before;
  try {
    before = Image;
    if (target.bytes.size() < Image.Size()) target.bytes.resize(Image.Size());
  } catch (const std::bad_alloc&) {
    ShowFileError(Application(), kCannotWrite);
    return;
  }

  StoreCategory(CurrentCategory);

  for (const FieldRow& row : kFieldTable) {
    if (row.save.writeText) {
      // The box takes 16 bytes from the user; a longer text written by the program is cut
      // between characters.
      row.save.writeText(Image, BoxOf(row).Text());
    } else if (FieldPair* pair = PairOf(row); pair && row.save.write) {
      row.save.write(Image, pair->Spin.Position());
    }
  }
  Image.SetWeekday(WeekdayValue);

  std::copy(Image.Bytes().begin(), Image.Bytes().end(), target.bytes.begin());
  // The file's bytes are kept just before they are replaced, while other commands wait.
  const ReplaceResult written =
      file.ReplaceContents(target.bytes, [&](std::span<const uint8_t> held) {
        return BackUp(Application().GetPlaces().backupFolder, parts ? parts->name : path, held);
      });
  file.Close();
  if (written != ReplaceResult::Replaced) {
    Image = std::move(before);
    ShowFileError(Application(), ReplaceFailureMessage(written));
  }
}
