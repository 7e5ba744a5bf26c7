#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "form/messages.h"
#include "widgets/application.h"
#include "services/cp932.h"
#include "services/files.h"
#include "savefile/flag_file_format.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"

namespace {

// Writes the stored value's text, which runs the pair's change rule, then puts the spinner on
// the value the box now shows: the stored value held to the pair's range. A value the range
// holds goes to the spinner as it is.
void ShowStored(TMaskEdit& edit, TUpDown& spinner, const AnsiString& text, int value, int low,
                int high) {
  edit.SetText(text);
  spinner.SetPosition(std::clamp(value, low, high));
}

}  // namespace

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

  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    const uint16_t word = Image.Heroine(k);
    FieldPair& pair = HeroineFields[static_cast<size_t>(k)];
    ShowStored(pair.Edit, pair.Spin, std::to_string(word), word, pair.Spin.Min(), pair.Spin.Max());
  }

  // Month and day: the spinners' ends are wrap-around sentinels, one step outside the range.
  const int month = Image.Month();
  ShowStored(Month.Edit, Month.Spin, std::to_string(month), month, Month.Spin.Min() + 1,
             Month.Spin.Max() - 1);
  const int day = Image.Day();
  ShowStored(Day.Edit, Day.Spin, std::to_string(day), day, Day.Spin.Min() + 1, Day.Spin.Max() - 1);
  // The saved weekday wins over the one the day's rule just computed.
  WeekdayValue = Image.Weekday();

  const int hour = Image.Hour();
  ShowStored(Hour.Edit, Hour.Spin, std::to_string(hour), hour, Hour.Spin.Min() + 1,
             Hour.Spin.Max() - 1);
  const int minute = Image.Minute();
  ShowStored(Minute.Edit, Minute.Spin, std::to_string(minute), minute, Minute.Spin.Min() + 1,
             Minute.Spin.Max() - 1);

  const uint16_t money = Image.MoneyHundreds();
  ShowStored(Money.Edit, Money.Spin, std::to_string(money * 100), money, Money.Spin.Min(),
             Money.Spin.Max());

  NameEdit.SetText(Image.Name());

  Month.Edit.SetFocus();

  // The first category: ItemRowsLive is still clear, so the rows of the save held before are
  // not stored into the new image.
  SwitchCategory(0);
  CategoryButtons[0].SetDown(true);
  ItemRowsLive = true;

  SaveAsCommand.SetEnabled(true);
  SetCaption(Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);
}
