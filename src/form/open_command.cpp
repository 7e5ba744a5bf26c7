#include <optional>
#include <string>
#include <vector>

#include "fields/field_rules.h"
#include "fields/field_table.h"
#include "form/editor_form.h"
#include "form/messages.h"
#include "widgets/application.h"
#include "services/cp932.h"
#include "services/files.h"
#include "savefile/flag_file_format.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"

void EditorForm::OpenSave(TObject*) {
  OpenDialog.SetInitialDir(SaveFolder);
  if (!OpenDialog.Execute()) return;
  const AnsiString path = OpenDialog.FileName();

  // The new file is read aside and only replaces the save held so far once it is accepted.
  FileHandle file = FileHandle::OpenExisting(path);
  FileContents contents = file.IsOpen() ? file.ReadAll(kMaxGameFileSize) : FileContents{};
  file.Close();
  if (contents.status == FileContents::Status::TooLarge) {
    // Far larger than any save: not read at all.
    ShowFileError(Application(), kNoSaveData);
    return;
  }
  if (contents.status != FileContents::Status::Ok) {
    ShowFileError(Application(), kCannotOpen);
    return;
  }
  std::vector<uint8_t>& bytes = contents.bytes;

  if (IsFlagFile(bytes)) {
    ApplyPathSplit(path, SaveFolder, SaveFileName);
    ShowFileError(Application(), kNoSaveData);
    SaveAsCommand.SetEnabled(false);
    Image.Release();
    // No image is left for the category buttons to read or write until the next open.
    SaveLoaded = false;
    ItemRowsLive = false;
    return;
  }
  if (!SaveImage::CanHold(bytes.size())) {
    ShowFileError(Application(), kNoSaveData);
    return;
  }

  ApplyPathSplit(path, SaveFolder, SaveFileName);
  Image = SaveImage(std::move(bytes));

  SaveLoaded = true;
  ItemRowsLive = false;
  NameEdit.SetFocus();

  // Each text written runs the box's change rule; the spinner then takes the stored value as
  // the box shows it.
  for (const FieldRow& row : kFieldTable) {
    if (row.save.readText) {
      BoxOf(row).SetText(row.save.readText(Image));
    } else if (FieldPair* pair = PairOf(row); pair && row.save.read) {
      ShowStored(pair->Rule, pair->Edit, pair->Spin, row.save.read(Image));
    }
  }
  // The saved weekday wins over the one the day's rule computed meanwhile.
  WeekdayValue = Image.Weekday();

  Month.Edit.SetFocus();

  // The first category: ItemRowsLive is still clear, so the rows of the save held before are
  // not stored into the new image.
  SwitchCategory(0);
  CategoryButtons[0].SetDown(true);
  ItemRowsLive = true;

  SaveAsCommand.SetEnabled(true);
  SetCaption(Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);
}
