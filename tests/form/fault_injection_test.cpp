// Faults forced through the real commands: writes the file system cuts short, paths code
// page 932 cannot name, a folder or an oversized file where a save is expected, and a second
// editor in another process. Each ends with its message, or silently where the program never
// speaks, and nothing the user had is lost. The simpler faults (read-only, missing and short
// files, /dev/full, the flag file as a save, corrupt and unwritable settings) have their tests
// next to the commands they concern.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../services/file_size_limit.h"
#include "form/startup.h"
#include "save_helpers.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/instance_lock.h"
#include "services/registry.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

class FaultInjectionTest : public FormTest {
 protected:
  // A save open with edits in two categories, one of them still only in the rows on view.
  void HoldEditedSave() {
    Open(Put("Flag01", InRangeSave().Bytes()));
    form->HeroineFields[0].Edit.UserSetText("201");
    form->ItemRows[0].Edit.UserSetText("14");
    form->CategoryButtons[4].UserClick();
    form->ItemRows[1].Spin.UserStep(TUDBtnType::Next);
    ASSERT_TRUE(TakeBoxes().empty());
  }

  // What a save of the edits of HoldEditedSave must hold.
  static void ExpectEdits(const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> original = InRangeSave().Bytes();
    ASSERT_EQ(bytes.size(), original.size());
    EXPECT_EQ(bytes[4680], 201);
    EXPECT_EQ(bytes[416], 14);
    EXPECT_EQ(bytes[446], original[446] + 1);
    for (size_t at : Differences(original, bytes)) {
      EXPECT_TRUE(at == 4680 || at == 416 || at == 446 || at == 4237) << at;
    }
  }
};

TEST_F(FaultInjectionTest, AWriteCutShortIsReportedAndTheNextSaveHasEverything) {
  HoldEditedSave();
  const std::vector<uint8_t> old(8192, 0x11);
  const std::string target = Put("Flag02", old);
  ASSERT_TRUE(MakeBackup(places.backupFolder, "Flag02",
                         old));  // kept already, so only the save's own write is cut
  const WindowState before = StateOf(*form);
  {
    const FileSizeLimit limit(4096);
    SaveAs(target);
  }
  ExpectOneBox("ファイルに書き込めません");
  EXPECT_EQ(ReadBytes(target), old);  // not the first 4096 bytes of the new save
  WindowState expected = before;
  expected.saveFileName = "Flag02";
  EXPECT_EQ(StateOf(*form), expected);  // the image too: the failed write took nothing from it

  SaveAs(target);
  EXPECT_TRUE(TakeBoxes().empty());
  ExpectEdits(ReadBytes(target));
}

// The file dialog hands the program a path in code page 932 (PathToCp932, as the window and
// the command line make it). A character code page 932 cannot hold exactly comes through as
// '?'. No command may open another file in its place: not "Flag?", and not the folder whose
// name the code page would turn the character into (〜 U+301C is held only as ～ U+FF5E).
TEST_F(FaultInjectionTest, APathCodePage932CannotHoldOpensNothing) {
  struct Case {
    std::string chosen;     // what the user picked, as the file system spells it
    std::string lookAlike;  // a real file the converted path must not reach
  };
  const std::string emoji = "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {"セーブ/Flag" + emoji, "セーブ/Flag?"},
      {"w〜d/Flag01", "w～d/Flag01"},
      {"¥/Flag01", "\\/Flag01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string utf8Path = temp.File(c.chosen);
    const std::string lookAlike = temp.File(c.lookAlike);
    fs::create_directories(fs::path(utf8Path).parent_path());
    fs::create_directories(fs::path(lookAlike).parent_path());
    WriteBytes(utf8Path, InRangeSave().Bytes());
    WriteBytes(lookAlike, std::vector<uint8_t>(8192, 0x22));
    const AnsiString given = PathToCp932(utf8Path);
    ASSERT_NE(given.find('?'), AnsiString::npos);

    // Open, with what was held before (nothing, the first time) and then with an edited save.
    WindowState before = StateOf(*form);
    Open(given);
    ExpectOneBox("ファイルが開けません");
    EXPECT_EQ(StateOf(*form), before);
    HoldEditedSave();
    before = StateOf(*form);
    Open(given);
    ExpectOneBox("ファイルが開けません");
    EXPECT_EQ(StateOf(*form), before);

    SaveAs(given);
    ExpectOneBox("ファイルが開けません");
    EXPECT_EQ(StateOf(*form), before);

    dialogs.Answer(given);
    form->EnableAllCommand.UserClick();
    ExpectOneBox("ファイルが開けません");
    EXPECT_EQ(StateOf(*form), before);

    EXPECT_EQ(ReadBytes(utf8Path), InRangeSave().Bytes());
    EXPECT_EQ(ReadBytes(lookAlike), std::vector<uint8_t>(8192, 0x22));
  }
}

// Nothing far larger than a save is read, allocated or written: not a folder, not a sparse giant
// (which a write would fill on the disk), whether it is opened, saved over or rewritten.
TEST_F(FaultInjectionTest, AFolderOrAFileFarTooLargeIsNoSave) {
  const std::string folder = temp.File("Flag03");
  fs::create_directory(folder);
  struct Giant {
    std::string path;
    uint64_t size;
    const char* asFlagFile;
  };
  const Giant giants[] = {{temp.File("Flag04"), uint64_t{3} << 30, "フラグファイルではありません"},
                          {temp.File("Flag07"), (16u << 20) + 1, "フラグファイルではありません"},
                          // Its size is GetFileSize's failure value: no size, so not even opened.
                          {temp.File("Flag06"), (uint64_t{1} << 32) + 16, "ファイルが開けません"}};
  for (const Giant& giant : giants) {
    std::ofstream(giant.path).close();
    fs::resize_file(giant.path, giant.size);
  }
  const auto blocksOf = [](const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_blocks;
  };

  HoldEditedSave();
  const WindowState before = StateOf(*form);
  Open(folder);
  ExpectOneBox("ファイルが開けません");
  EXPECT_EQ(StateOf(*form), before);
  SaveAs(folder);
  ExpectOneBox("ファイルが開けません");
  EXPECT_EQ(StateOf(*form), before);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));

  for (const Giant& giant : giants) {
    SCOPED_TRACE(giant.path);
    const WindowState held = StateOf(*form);
    Open(giant.path);
    ExpectOneBox("データの入ったセーブファイルではありません");
    EXPECT_EQ(StateOf(*form), held);
    SaveAs(giant.path);
    ExpectOneBox("セーブファイルではありません");
    EXPECT_EQ(StateOf(*form).image, held.image);
    dialogs.Answer(giant.path);
    form->EnableAllCommand.UserClick();
    ExpectOneBox(giant.asFlagFile);
    EXPECT_EQ(fs::file_size(giant.path), giant.size);
    EXPECT_EQ(blocksOf(giant.path), 0);
  }

  const std::string good = Put("Flag05", std::vector<uint8_t>(8192, 0));
  SaveAs(good);
  EXPECT_TRUE(TakeBoxes().empty());
  ExpectEdits(ReadBytes(good));
}

// The flag file is known by what it holds. Whatever name leads Save As to it, it keeps every
// byte, and the refusal is the one its own name gets.
TEST_F(FaultInjectionTest, TheFlagFileIsNoSaveWhateverNameLeadsToIt) {
  std::vector<uint8_t> flags(4096, 0);
  std::copy_n("flagini.mes", 12, flags.begin());
  const std::string flagFile = Put("Flag08", flags);
  const int heldOpen = open(flagFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(heldOpen, 0);
  struct Case {
    const char* how;
    std::string path;
  };
  fs::create_symlink("Flag08", temp.File("Flag02"));
  fs::create_hard_link(flagFile, temp.File("Flag03"));
  const Case cases[] = {{"symbolic link", temp.File("Flag02")},
                        {"hard link", temp.File("Flag03")},
                        {"descriptor", "/dev/fd/" + std::to_string(heldOpen)}};

  HoldEditedSave();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const WindowState before = StateOf(*form);
    SaveAs(c.path);
    ExpectOneBox("セーブファイルではありません");
    EXPECT_EQ(ReadBytes(flagFile), flags);
    EXPECT_EQ(StateOf(*form).image, before.image);
  }
  EXPECT_TRUE(fs::is_symlink(temp.File("Flag02")));
  close(heldOpen);
}

// A process killed in the middle of Save As (here by the size limit's own signal, as
// `ulimit -f` does to a program that does not ignore it) leaves the old file whole.
TEST_F(FaultInjectionTest, AProcessKilledWhileSavingLeavesTheOldFile) {
  HoldEditedSave();
  const std::vector<uint8_t> old(8192, 0x11);
  const std::string target = Put("Flag02", old);
  ASSERT_TRUE(MakeBackup(places.backupFolder, "Flag02", old));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveAs(target);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadBytes(target), old);
}

// The settings are written as a new file and then renamed: a write cut short leaves the settings
// of the last good close, and no half-written file beside them.
TEST_F(FaultInjectionTest, SettingsSurviveAWriteCutShort) {
  form->LargeFontCommand.UserClick();
  form->SaveFolder = "/srv/first/";
  form->ExitCommand.UserClick();
  const fs::path store = places.settingsStore;
  std::ifstream in(store, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(stored.find("val Folder"), std::string::npos);

  CreateForm();
  EXPECT_TRUE(form->LargeFontCommand.Checked());
  form->SmallFontCommand.UserClick();
  form->SaveFolder = "/srv/second/";
  {
    const FileSizeLimit limit(16);
    form->ExitCommand.UserClick();
  }
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(TakeBoxes().empty());  // settings are never a reason to keep the user
  std::ifstream again(store, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            stored);
  for (const fs::directory_entry& entry : fs::directory_iterator(store.parent_path())) {
    EXPECT_EQ(entry.path().filename(), store.filename());
  }

  CreateForm();
  EXPECT_TRUE(form->LargeFontCommand.Checked());
  EXPECT_EQ(form->SaveFolder, "/srv/first/");
}

struct CountingHost : EditorHost {
  void Initialise(TApplication&) override { ++starts; }
  void RunMessageLoop(EditorForm& form, const std::function<void()>&) override { form.Close(); }
  int starts = 0;
};

// Another editor, in another process, holds the lock; when that process dies, however it dies,
// the next start runs.
TEST(SecondInstance, IsRefusedWhileAnotherProcessRunsAndRunsOnceItHasDied) {
  TempDir temp;
  const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", temp.Path().string());
  const ScopedEnv configHome("XDG_CONFIG_HOME", temp.File("config"));
  const ScopedEnv winePrefix("WINEPREFIX", temp.File("wine"));

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char held = AcquireInstanceLock(kInstanceLockName, Places::FromEnvironment()) ? '1' : '0';
    (void)!write(ready[1], &held, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(held, '1');

  CountingHost refused;
  EXPECT_EQ(RunEditor(refused), 0);
  EXPECT_EQ(refused.starts, 0);

  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  CountingHost runs;
  EXPECT_EQ(RunEditor(runs), 0);
  EXPECT_EQ(runs.starts, 1);
}

}  // namespace
