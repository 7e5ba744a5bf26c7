#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/application.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "savefile/messages.h"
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

void TForm1::OnOpen(TObject*) {
  OpenDialog.SetInitialDir(SaveFolder);
  if (!OpenDialog.Execute()) return;
  const AnsiString path = OpenDialog.FileName();

  // The new file is read aside and only replaces the save held so far once it is accepted.
  FileHandle file = FileHandle::OpenExisting(path);
  FileContents contents = file.IsOpen() ? file.ReadAll(kMaxGameFileSize) : FileContents{};
  file.Close();
  if (contents.status == FileContents::Status::TooLarge) {
    // Far larger than any save: not read at all.
    ShowFileError(kNoSaveData);
    return;
  }
  if (contents.status != FileContents::Status::Ok) {
    ShowFileError(kCannotOpen);
    return;
  }
  std::vector<uint8_t>& bytes = contents.bytes;

  if (IsFlagFile(bytes)) {
    ApplyPathSplit(path, SaveFolder, SaveFileName);
    ShowFileError(kNoSaveData);
    SaveAsCommand.SetEnabled(false);
    Image.clear();
    Image.shrink_to_fit();
    ImageSize = 0;
    // No image is left for the category buttons to read or write until the next open.
    SaveLoaded = false;
    ItemRowsLive = false;
    return;
  }
  if (bytes.size() < kSaveLayout.minimumSize) {
    ShowFileError(kNoSaveData);
    return;
  }

  ApplyPathSplit(path, SaveFolder, SaveFileName);
  Image = std::move(bytes);
  ImageSize = static_cast<uint32_t>(Image.size());

  SaveLoaded = true;
  ItemRowsLive = false;
  NameEdit.SetFocus();

  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    const uint16_t word = ReadUnsigned(Image, HeroineField(kSaveLayout.heroineRead, k));
    FieldPair& pair = HeroineFields[static_cast<size_t>(k)];
    ShowStored(pair.Edit, pair.Spin, std::to_string(word), word, pair.Spin.Min(), pair.Spin.Max());
  }

  // Month and day: the spinners' ends are wrap-around sentinels, one step outside the range.
  const uint16_t date = ReadUnsigned(Image, kSaveLayout.date);
  int month = date / 100;
  if (month > 12) month -= 12;
  ShowStored(Month.Edit, Month.Spin, std::to_string(month), month, Month.Spin.Min() + 1,
             Month.Spin.Max() - 1);
  const int day = date % 100;
  ShowStored(Day.Edit, Day.Spin, std::to_string(day), day, Day.Spin.Min() + 1, Day.Spin.Max() - 1);
  // The saved weekday wins over the one the day's rule just computed.
  WeekdayValue = ReadSigned(Image, kSaveLayout.weekdayRead);

  const uint16_t time = ReadUnsigned(Image, kSaveLayout.time);
  const int hour = time / 100;
  ShowStored(Hour.Edit, Hour.Spin, std::to_string(hour), hour, Hour.Spin.Min() + 1,
             Hour.Spin.Max() - 1);
  const int minute = time % 100;
  ShowStored(Minute.Edit, Minute.Spin, std::to_string(minute), minute, Minute.Spin.Min() + 1,
             Minute.Spin.Max() - 1);

  const uint16_t money = ReadUnsigned(Image, kSaveLayout.money);
  ShowStored(Money.Edit, Money.Spin, std::to_string(money * 100), money, Money.Spin.Min(),
             Money.Spin.Max());

  const auto nameBegin = Image.begin() + kSaveLayout.name.offset;
  const auto nameEnd = std::find(nameBegin, nameBegin + kSaveLayout.name.width, uint8_t{0});
  NameEdit.SetText(AnsiString(nameBegin, nameEnd));

  Month.Edit.SetFocus();

  for (size_t category = 0; category < ItemSlots.size(); ++category) {
    for (size_t slot = 0; slot < static_cast<size_t>(ItemCounts[category]); ++slot) {
      ItemSlots[category][slot] = kSaveLayout.items[category][slot].offset;
    }
  }

  // The first category: ItemRowsLive is still clear, so the rows of the save held before are
  // not stored into the new image.
  OnCategory(0);
  CategoryButtons[0].SetDown(true);
  ItemRowsLive = true;

  SaveAsCommand.SetEnabled(true);
  SetCaption(Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);
}
