// How long the editor's commands take, through the real handlers on a headless window: opening
// a save (read + every control filled), a category switch, Save As, and ClampText. Save As always
// asks the file service for write-through; it is timed twice: onto tmpfs (/dev/shm), where the
// flush costs nothing, and onto the disk, where it is the real one. The two write paths of the
// file service are timed on their own as well, to show what the flush costs.
//
// Files go to $BENCH_DISK_DIR (default: the current folder) and /dev/shm.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fields/field_rules.h"
#include "form/editor_form.h"
#include "savefile/save_layout.h"
#include "services/files.h"
#include "support/fake_dialogs.h"
#include "support/test_places.h"
#include "widgets/application.h"
#include "widgets/dialogs.h"

namespace {

namespace fs = std::filesystem;

// A save with every field in range and a pattern in the other bytes.
std::vector<uint8_t> SampleSave() {
  std::vector<uint8_t> bytes(8192);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    WriteNumber(bytes, HeroineField(kSaveLayout.heroineRead, k), 19 * k + 7);
  }
  WriteNumber(bytes, kSaveLayout.date, 1505);
  WriteNumber(bytes, kSaveLayout.weekdayWritten, 3);
  WriteNumber(bytes, kSaveLayout.time, 1345);
  WriteNumber(bytes, kSaveLayout.money, 1234);
  bytes[kSaveLayout.name.offset] = 'R';
  bytes[kSaveLayout.name.offset + 1] = 0;
  for (size_t c = 0; c < kCategoryCount; ++c) {
    for (size_t s = 0; s < static_cast<size_t>(ItemCounts[c]); ++s) {
      bytes[kSaveLayout.items[c][s].offset] = static_cast<uint8_t>(c + s);
    }
  }
  return bytes;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

fs::path ScratchFolder(const fs::path& base) {
  return base / ("tolvane-bench-" + std::to_string(getpid()));
}

fs::path DiskBase() {
  const char* disk = std::getenv("BENCH_DISK_DIR");
  return fs::absolute(disk != nullptr ? disk : ".");
}

fs::path MemoryBase() {
  return access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// One window for every benchmark, its settings, Wine prefix and backups in a scratch folder.
struct Editor {
  Editor() {
    fs::create_directories(diskFolder);
    fs::create_directories(memoryFolder);
    application.SetMessageBoxRunner(&boxes);
    application.SetFileDialogRunner(&dialogs);
    dialogs.recordRequests = false;  // timed loops run them without end
    form = std::make_unique<EditorForm>(application);
    savePath = (memoryFolder / "Flag01").string();
    Write(savePath, SampleSave());
  }
  ~Editor() {
    form.reset();
    std::error_code ignored;
    fs::remove_all(diskFolder, ignored);
    fs::remove_all(memoryFolder, ignored);
  }

  void Open() {
    dialogs.otherwise = savePath;
    form->OpenCommand.UserClick();
  }

  fs::path diskFolder = ScratchFolder(DiskBase());
  fs::path memoryFolder = ScratchFolder(MemoryBase());
  std::string savePath;
  TApplication application{PlacesUnder(memoryFolder)};
  RecordingMessageBoxes boxes;
  ScriptedDialogs dialogs;
  std::unique_ptr<EditorForm> form;
};

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

void Fail(benchmark::State& state, Editor& editor) {
  if (!editor.boxes.shown.empty()) state.SkipWithError("a message box was shown");
}

// File > Open: read the file, fill every control, show the first category.
void BM_Open(benchmark::State& state) {
  Editor& editor = TheEditor();
  for (auto _ : state) editor.Open();
  Fail(state, editor);
}
BENCHMARK(BM_Open);

// A category button: store the rows on view, fill them from the next category.
void BM_CategorySwitch(benchmark::State& state) {
  Editor& editor = TheEditor();
  editor.Open();
  int next = 0;
  for (auto _ : state) {
    editor.form->CategoryButtons[static_cast<size_t>(next)].UserClick();
    next = (next + 1) % 7;
  }
  Fail(state, editor);
}
BENCHMARK(BM_CategorySwitch);

// File > Save As over an existing file: the whole command, the flush included. Arg 0: onto
// tmpfs, where the flush is free; arg 1: onto the disk.
void BM_SaveAs(benchmark::State& state) {
  Editor& editor = TheEditor();
  editor.Open();
  const fs::path folder = state.range(0) == 0 ? editor.memoryFolder : editor.diskFolder;
  const std::string target = (folder / "Flag02").string();
  Write(target, SampleSave());
  editor.dialogs.otherwise = target;
  for (auto _ : state) editor.form->SaveAsCommand.UserClick();
  Fail(state, editor);
  state.SetLabel(state.range(0) == 0 ? "tmpfs (no flush)" : "disk (write-through)");
}
BENCHMARK(BM_SaveAs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The file service's write paths: open, write 8192 bytes from offset 0 in place, close (arg 0,
// without write-through, as the editor once did), and the all-or-nothing replacement Save As
// uses: a temporary file written, flushed and renamed over the file (arg 1 onto tmpfs, where the
// flush is free; arg 2 onto the disk).
void BM_FileWrite(benchmark::State& state) {
  Editor& editor = TheEditor();
  const fs::path folder = state.range(0) == 1 ? editor.memoryFolder : editor.diskFolder;
  const std::string target = (folder / "Flag03").string();
  const std::vector<uint8_t> bytes = SampleSave();
  Write(target, bytes);
  for (auto _ : state) {
    FileHandle file = FileHandle::OpenExisting(target);
    uint32_t written = 0;
    const bool ok = state.range(0) == 0
                        ? file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written)
                        : file.ReplaceContents(bytes) == ReplaceResult::Replaced;
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
    file.Close();
  }
  const char* labels[] = {"in place, disk", "replace, tmpfs (no flush)", "replace, disk"};
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_FileWrite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ClampText(benchmark::State& state) {
  const AnsiString texts[] = {"255", "999999", " +007", "12abc", "", "-2147483648", "4294967296"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ClampText(texts[i], 0, 255));
    i = (i + 1) % std::size(texts);
  }
}
BENCHMARK(BM_ClampText);

}  // namespace

BENCHMARK_MAIN();
