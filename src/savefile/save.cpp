#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "app/form.h"
#include "platform/application.h"
#include "platform/ascii.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "savefile/backup.h"
#include "savefile/flag_file_format.h"
#include "savefile/messages.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"

namespace {

// The game's flag file, whatever the letter case: the game's own file system ignores it.
bool IsFlagFileName(const AnsiString& name) { return EqualsIgnoringAsciiCase(name, kFlagFileName); }

// How many leading bytes of `name` fit into `limit` without cutting a double-byte character.
size_t FittingBytes(const AnsiString& name, size_t limit) {
  size_t end = 0;
  while (end < name.size()) {
    const bool pair =
        IsCp932LeadByte(static_cast<unsigned char>(name[end])) && end + 1 < name.size();
    const size_t next = end + (pair ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  return end;
}

}  // namespace

void TForm1::KS1Click(TObject*) {
  // Enabled only while an image is held; anything smaller could not take the fields.
  if (Image.size() < kSaveLayout.minimumSize || ImageSize > Image.size()) return;

  SaveDialog.SetInitialDir(SaveFolder);
  SaveDialog.SetFileName(SaveFileName);
  if (!SaveDialog.Execute()) return;
  const AnsiString path = SaveDialog.FileName();

  FileHandle file = FileHandle::OpenExisting(path, /*writeThrough=*/true);
  if (!file.IsOpen()) {
    ShowFileError(kCannotOpen);
    return;
  }
  const std::optional<PathParts> parts = SplitPath(path);
  if (parts) {
    SaveFolder = parts->folder;
    SaveFileName = parts->name;
  }
  if (IsFlagFileName(parts ? parts->name : path)) {
    ShowFileError(kNotSaveFile);
    return;
  }

  // The image goes over the file's own bytes: a tail beyond it stays as it was. The flag file
  // is told by what it holds, whatever name or link led here, and nothing far larger than a
  // save is read at all.
  FileContents target = file.ReadAll(kMaxGameFileSize);
  if (target.status == FileContents::Status::Ok && IsFlagFile(target.bytes)) {
    ShowFileError(kNotSaveFile);
    return;
  }
  if (target.status == FileContents::Status::TooLarge) {
    ShowFileError(kNotSaveFile);
    return;
  }
  if (target.status != FileContents::Status::Ok) {
    ShowFileError(kCannotOpen);
    return;
  }

  if (!BackUp(parts ? parts->name : path, target.bytes)) {
    ShowFileError(kCannotBackUp);
    return;
  }

  // A failed write must leave the image as it was, so keep a copy until the file has it.
  std::vector<uint8_t> before;
  try {
    before = Image;
    if (target.bytes.size() < ImageSize) target.bytes.resize(ImageSize);
  } catch (const std::bad_alloc&) {
    ShowFileError(kCannotWrite);
    return;
  }

  StoreCategory(CurrentCategory);

  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    WriteNumber(Image, HeroineField(kSaveLayout.heroineWritten, k),
                PairSpinners()[static_cast<size_t>(k)]->Position());
  }
  int month = UpDown14.Position();
  if (month < 4) month += 12;  // January to March follow December in the game's year
  WriteNumber(Image, kSaveLayout.date, UpDown15.Position() + month * 100);
  WriteNumber(Image, kSaveLayout.weekdayWritten, WeekdayValue);
  WriteNumber(Image, kSaveLayout.time, UpDown16.Position() * 100 + UpDown17.Position());
  WriteNumber(Image, kSaveLayout.money, UpDown18.Position());

  // The box takes 16 bytes from the user; a longer text written by the program is cut
  // between characters. The bytes after the NUL keep the old name's tail.
  const AnsiString& name = MaskEdit00.Text();
  const size_t nameLength = FittingBytes(name, kSaveLayout.name.width);
  std::copy_n(name.begin(), nameLength, Image.begin() + kSaveLayout.name.offset);
  Image.at(kSaveLayout.name.offset + nameLength) = 0;

  std::copy_n(Image.begin(), ImageSize, target.bytes.begin());
  const bool written = file.ReplaceContents(target.bytes);
  file.Close();
  if (!written) {
    Image = std::move(before);
    ShowFileError(kCannotWrite);
  }
}
