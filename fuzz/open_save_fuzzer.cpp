// Any bytes, of any length, opened as a save through File > Open, shown category by category and
// written with File > Save As over another existing file. Whatever the bytes, the editor either
// refuses them with a message and keeps what it held, or takes them exactly and writes back
// every byte it does not edit as it was read; and a save it wrote opens and saves to itself.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asan_options.h"
#include "form/editor_form.h"
#include "fuzz_support.h"
#include "save_fields.h"
#include "savefile/flag_file_format.h"
#include "savefile/save_layout.h"
#include "services/cp932.h"
#include "support/fake_dialogs.h"
#include "support/test_places.h"
#include "widgets/application.h"

namespace {

using fuzz::Check;

uint16_t Word(const std::vector<uint8_t>& bytes, uint32_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The name as the file holds it: up to the first NUL, at most the field's width.
std::vector<uint8_t> NameOf(const std::vector<uint8_t>& bytes) {
  const auto begin = bytes.begin() + kSaveLayout.name.offset;
  return {begin, std::find(begin, begin + kSaveLayout.name.width, uint8_t{0})};
}

struct Harness {
  Harness() : folder(fuzz::MakeScratchFolder()) {
    inputPath = folder + "/Flag01";
    outPath = folder + "/Flag02";
    againPath = folder + "/Flag03";
    baselinePath = folder + "/baseline";
    application.SetMessageBoxRunner(&boxes);
    application.SetFileDialogRunner(&dialogs);
    dialogs.recordRequests = false;  // the run never ends
    form = std::make_unique<EditorForm>(application);

    // A save with every field in range: each run starts from it held, as after a user's open.
    std::vector<uint8_t> baseline(8192);
    for (size_t i = 0; i < baseline.size(); ++i) baseline[i] = static_cast<uint8_t>(i * 7 + 3);
    for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
      WriteNumber(baseline, HeroineField(kSaveLayout.heroineRead, k), 10 * k);
    }
    WriteNumber(baseline, kSaveLayout.date, 1224);
    WriteNumber(baseline, kSaveLayout.weekdayWritten, 2);
    WriteNumber(baseline, kSaveLayout.time, 1830);
    WriteNumber(baseline, kSaveLayout.money, 42);
    std::fill_n(baseline.begin() + kSaveLayout.name.offset, 17, uint8_t{0});
    for (size_t c = 0; c < kCategoryCount; ++c) {
      for (size_t s = 0; s < static_cast<size_t>(ItemCounts[c]); ++s) {
        baseline[kSaveLayout.items[c][s].offset] = static_cast<uint8_t>(c + s);
      }
    }
    fuzz::WriteFile(baselinePath, baseline.data(), baseline.size());
    OpenBaseline();
    fuzz::WriteFile(outPath, nullptr, 0);
    SwitchEveryCategory();
    dialogs.otherwise = outPath;
    form->SaveAsCommand.UserClick();
    baselineSaved = fuzz::ReadFile(outPath);
    Check(boxes.shown.empty() && baselineSaved.size() == baseline.size(), "baseline saves");
  }

  void OpenBaseline() {
    dialogs.otherwise = baselinePath;
    form->OpenCommand.UserClick();
    Check(boxes.shown.empty() && form->SaveAsCommand.Enabled(), "baseline opens");
  }

  void SwitchEveryCategory() {
    for (TSpeedButton& button : form->CategoryButtons) button.UserClick();
    // And back to the first one, from the last: both directions of the store.
    form->CategoryButtons[0].UserClick();
  }

  void CheckErrorBox(const char* utf8Text) {
    Check(boxes.shown.size() == 1, "one message box");
    Check(boxes.shown[0].text == Sjis(utf8Text), "the refusal's text");
    Check(boxes.shown[0].caption == Sjis("エラー") && boxes.shown[0].flags == kMbIconExclamation,
          "an error box");
    boxes.shown.clear();
  }

  void Run(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    OpenBaseline();
    const std::vector<uint8_t> heldBefore = form->Image.Bytes();
    fuzz::WriteFile(inputPath, data, size);
    fuzz::WriteFile(outPath, nullptr, 0);

    dialogs.otherwise = inputPath;
    form->OpenCommand.UserClick();
    // Told apart here without the program's own test.
    const bool flagFile = size >= kSaveLayout.flagMarker.End() &&
                          std::equal(kFlagFileMarker, kFlagFileMarker + sizeof kFlagFileMarker,
                                     input.begin() + kSaveLayout.flagMarker.offset);
    if (flagFile || size < kSaveLayout.minimumSize) {
      CheckErrorBox("データの入ったセーブファイルではありません");
      if (flagFile) {
        Check(!form->SaveAsCommand.Enabled() && form->Image.Empty(),
              "a flag file leaves no save held");
      } else {
        Check(form->SaveAsCommand.Enabled() && form->Image.Bytes() == heldBefore,
              "a short file keeps the save held");
      }
      SwitchEveryCategory();
      const int runsBefore = dialogs.runs;
      dialogs.otherwise = outPath;
      form->SaveAsCommand.UserClick();
      Check(boxes.shown.empty(), "no message from Save As after a refusal");
      const std::vector<uint8_t> out = fuzz::ReadFile(outPath);
      if (flagFile) {
        Check(dialogs.runs == runsBefore && out.empty(), "nothing to save after a flag file");
      } else {
        Check(out == baselineSaved, "the save held before is saved as it was");
      }
      return;
    }

    Check(boxes.shown.empty(), "a save opens without a message");
    Check(form->SaveAsCommand.Enabled() && form->SaveLoaded && form->CurrentCategory == 0,
          "a save is held");
    Check(form->Image.Bytes() == input && form->Image.Size() == size,
          "the image is the file, exactly");

    SwitchEveryCategory();
    dialogs.otherwise = outPath;
    form->SaveAsCommand.UserClick();
    Check(boxes.shown.empty(), "Save As shows no message");
    const std::vector<uint8_t> out = fuzz::ReadFile(outPath);
    Check(out.size() == size, "the file written has the save's size");
    const std::vector<bool> written = fuzz::WrittenBytes(size);
    for (size_t at = 0; at < size; ++at) {
      if (!written[at]) Check(out[at] == input[at], "a byte outside the fields is kept");
    }

    // Every field written holds a value the game can take.
    Check(out[4236] == input[4236] && out[4237] == ((input[4236] & 0x80) != 0 ? 0xFF : 0x00),
          "the weekday is the file's own, sign-extended");
    const uint16_t date = Word(out, kSaveLayout.date.offset);
    Check(date / 100 >= 4 && date / 100 <= 15 && date % 100 >= 1 && date % 100 <= 31,
          "the date is in range");
    const uint16_t time = Word(out, kSaveLayout.time.offset);
    Check(time / 100 <= 23 && time % 100 <= 55, "the time is in range");
    Check(Word(out, kSaveLayout.money.offset) <= 9999, "the money is in range");
    for (size_t c = 0; c < kCategoryCount; ++c) {
      for (size_t s = 0; s < static_cast<size_t>(ItemCounts[c]); ++s) {
        Check(out[kSaveLayout.items[c][s].offset] <= 15, "an item count is in range");
      }
    }
    const std::vector<uint8_t> name = NameOf(input);
    Check(NameOf(out) == name, "the name goes back byte for byte");
    Check(out[kSaveLayout.name.offset + name.size()] == 0, "the name ends with a NUL");

    // What the editor wrote is a fixed point: opening and saving it again changes nothing.
    fuzz::WriteFile(againPath, nullptr, 0);
    dialogs.otherwise = outPath;
    form->OpenCommand.UserClick();
    Check(boxes.shown.empty() && form->Image.Bytes() == out, "the written save opens");
    SwitchEveryCategory();
    dialogs.otherwise = againPath;
    form->SaveAsCommand.UserClick();
    Check(boxes.shown.empty(), "the second Save As shows no message");
    Check(fuzz::ReadFile(againPath) == out, "open and save of a written save changes nothing");
  }

  std::string folder, inputPath, outPath, againPath, baselinePath;
  TApplication application{PlacesUnder(folder)};
  RecordingMessageBoxes boxes;
  ScriptedDialogs dialogs;
  std::unique_ptr<EditorForm> form;
  std::vector<uint8_t> baselineSaved;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness* harness = new Harness;  // lives until libFuzzer exits
  harness->Run(data, size);
  return 0;
}
