#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/application.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "savefile/flag_file_format.h"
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

void TForm1::KO1Click(TObject* sender) {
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
    KS1.SetEnabled(false);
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
  MaskEdit00.SetFocus();

  const std::array<TMaskEdit*, 23> edits = PairEdits();
  const std::array<TUpDown*, 23> spinners = PairSpinners();
  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    const uint16_t word = ReadUnsigned(Image, HeroineField(kSaveLayout.heroineRead, k));
    TUpDown& spinner = *spinners[static_cast<size_t>(k)];
    ShowStored(*edits[static_cast<size_t>(k)], spinner, std::to_string(word), word, spinner.Min(),
               spinner.Max());
  }

  // Month and day: the spinners' ends are wrap-around sentinels, one step outside the range.
  const uint16_t date = ReadUnsigned(Image, kSaveLayout.date);
  int month = date / 100;
  if (month > 12) month -= 12;
  ShowStored(MaskEdit14, UpDown14, std::to_string(month), month, UpDown14.Min() + 1,
             UpDown14.Max() - 1);
  const int day = date % 100;
  ShowStored(MaskEdit15, UpDown15, std::to_string(day), day, UpDown15.Min() + 1,
             UpDown15.Max() - 1);
  // The saved weekday wins over the one the day's rule just computed.
  WeekdayValue = ReadSigned(Image, kSaveLayout.weekdayRead);

  const uint16_t time = ReadUnsigned(Image, kSaveLayout.time);
  const int hour = time / 100;
  ShowStored(MaskEdit16, UpDown16, std::to_string(hour), hour, UpDown16.Min() + 1,
             UpDown16.Max() - 1);
  const int minute = time % 100;
  ShowStored(MaskEdit17, UpDown17, std::to_string(minute), minute, UpDown17.Min() + 1,
             UpDown17.Max() - 1);

  const uint16_t money = ReadUnsigned(Image, kSaveLayout.money);
  ShowStored(MaskEdit18, UpDown18, std::to_string(money * 100), money, UpDown18.Min(),
             UpDown18.Max());

  const auto nameBegin = Image.begin() + kSaveLayout.name.offset;
  const auto nameEnd = std::find(nameBegin, nameBegin + kSaveLayout.name.width, uint8_t{0});
  MaskEdit00.SetText(AnsiString(nameBegin, nameEnd));

  MaskEdit14.SetFocus();

  for (size_t category = 0; category < ItemSlots.size(); ++category) {
    for (size_t slot = 0; slot < static_cast<size_t>(ItemCounts[category]); ++slot) {
      ItemSlots[category][slot] = kSaveLayout.items[category][slot].offset;
    }
  }

  // The first category: ItemRowsLive is still clear, so the rows of the save held before are
  // not stored into the new image.
  SpeedButton1Click(sender);
  SpeedButton1.SetDown(true);
  ItemRowsLive = true;

  KS1.SetEnabled(true);
  SetCaption(Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);
}
