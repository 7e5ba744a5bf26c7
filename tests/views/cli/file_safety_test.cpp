// The promises about files, tried from outside as a user or a script meets them: the real
// tolvane95-save, several at once, with the clock changing its mind, with a backup folder that
// holds what it should not, and with the last step of a write held up.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "form/messages.h"
#include "form/support.h"
#include "savefile/save_layout.h"
#include "services/backups.h"
#include "views/cli/cli.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A shell command started in the background; Finish gives its exit code.
pid_t Start(const std::string& command) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int Finish(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunShell(const std::string& command) { return Finish(Start(command)); }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class FileSafetyTest : public ::testing::Test {
 protected:
  FileSafetyTest()
      : configHome("XDG_CONFIG_HOME", temp.File("config")),
        stateHome("XDG_STATE_HOME", temp.File("state")),
        winePrefix("WINEPREFIX", temp.File("wine")) {
    fs::copy_file(std::string(SAMPLES_DIR) + "/Flag01", save);
    fs::copy_file(std::string(SAMPLES_DIR) + "/Flag08", flags);
  }

  // tolvane95-save with `arguments`, its standard error into err.txt.
  std::string Program(const std::string& arguments) const {
    return Quoted(SAVE_CLI_PATH) + " " + arguments + " >/dev/null 2>>" + Quoted(errors);
  }

  // The money the save holds, in hundreds, as `set money=` writes it.
  static unsigned MoneyOf(const std::vector<uint8_t>& bytes) {
    return ReadUnsigned(bytes, kSaveLayout.money);
  }

  std::vector<std::vector<uint8_t>> KeptCopies() const {
    std::vector<std::vector<uint8_t>> copies;
    for (const Backup& backup : ListBackups(places.backupFolder, "Flag01")) {
      copies.push_back(ReadBytes(backup.path));
    }
    return copies;
  }

  // Every `set money=` that said it saved left its money in the save or in a copy kept before a
  // later change: no update is lost without a word.
  void ExpectNothingLost(const std::vector<std::pair<unsigned, int>>& moneyAndCode) {
    const std::vector<std::vector<uint8_t>> copies = KeptCopies();
    const unsigned inFile = MoneyOf(ReadBytes(save));
    for (const auto& [money, code] : moneyAndCode) {
      if (code != 0) continue;
      const bool kept = inFile == money || std::any_of(copies.begin(), copies.end(), [&](auto& c) {
                          return MoneyOf(c) == money;
                        });
      EXPECT_TRUE(kept) << "the save of money " << money * 100 << " was lost";
    }
  }

  TempDir temp;
  const Places places = PlacesUnder(temp.Path());
  ScopedEnv configHome;
  ScopedEnv stateHome;
  ScopedEnv winePrefix;
  const std::string save = temp.File("Flag01");
  const std::string flags = temp.File("Flag08");
  const std::string errors = temp.File("err.txt");
};

// Twenty changes made while the clock says UTC+2, then one at UTC+1 (the end of summer time, a
// journey, a job run in UTC beside a desktop in Tokyo). The last change kept its copy of what
// the save held just before, and `backups` lists that copy first.
TEST_F(FileSafetyTest, AChangeAfterTheClockWentBackKeepsItsCopyFirst) {
  for (unsigned i = 1; i <= kBackupsKept; ++i) {
    const std::string money = std::to_string(i * 100);
    ASSERT_EQ(RunShell("TZ=UTC-2 " + Program("set " + Quoted(save) + " money=" + money)), 0);
  }
  const std::vector<uint8_t> justBefore = ReadBytes(save);
  ASSERT_EQ(RunShell("TZ=UTC-1 " + Program("set " + Quoted(save) + " money=9900")), 0);

  const std::vector<std::vector<uint8_t>> copies = KeptCopies();
  ASSERT_EQ(copies.size(), kBackupsKept);
  EXPECT_EQ(copies.front(), justBefore);
  const std::string listed = temp.File("listed.txt");
  ASSERT_EQ(RunShell(Quoted(SAVE_CLI_PATH) + " backups Flag01 >" + Quoted(listed)), 0);
  const std::string first = ReadText(listed).substr(0, ReadText(listed).find('\n'));
  EXPECT_EQ(ReadBytes(first.substr(first.rfind("  ") + 2)), justBefore) << first;
}

// What restore puts back is a copy the backups list, of the kind the file is: a link planted in
// the folder of backups (which `backups` never lists) is not followed, a copy of the flag file
// does not go over a save nor a save's over the flag file, and nothing far larger than a save is
// read. Each refusal leaves both files as they were.
TEST_F(FileSafetyTest, RestoreTakesOnlyACopyOfTheRightKindFromTheFolderOfBackups) {
  ASSERT_EQ(RunShell(Program("set " + Quoted(save) + " money=100")), 0);
  ASSERT_EQ(RunShell(Program("flags " + Quoted(flags) + " on")), 0);
  const std::vector<Backup> saveCopies = ListBackups(places.backupFolder, "Flag01");
  const std::vector<Backup> flagCopies = ListBackups(places.backupFolder, "Flag08");
  ASSERT_EQ(saveCopies.size(), 1u);
  ASSERT_EQ(flagCopies.size(), 1u);
  const std::string secret = temp.File("secret");
  WriteBytes(secret, std::vector<uint8_t>(9000, 's'));
  const std::string planted = "Flag01.20991231-000000";
  fs::create_symlink(secret, fs::path(places.backupFolder) / planted);
  const std::string huge = "Flag01.000009-20991231T000000Z";
  WriteBytes((fs::path(places.backupFolder) / huge).string(), {});
  fs::resize_file(fs::path(places.backupFolder) / huge, (16u << 20) + 1);

  const std::vector<uint8_t> saveBefore = ReadBytes(save);
  const std::vector<uint8_t> flagsBefore = ReadBytes(flags);
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {planted + " " + Quoted(save), "no backup that can be read"},
      {Quoted(secret) + " " + Quoted(save), "no backup that can be read"},
      {huge + " " + Quoted(save), "no backup that can be read"},
      {flagCopies[0].name + " " + Quoted(save), kNotSaveFile},
      {saveCopies[0].name + " " + Quoted(flags), kNotFlagFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(errors);
    EXPECT_EQ(RunShell(Program("restore " + c.arguments)), 1);
    EXPECT_NE(ReadText(errors).find(c.message), std::string::npos) << ReadText(errors);
    EXPECT_EQ(ReadBytes(save), saveBefore);
    EXPECT_EQ(ReadBytes(flags), flagsBefore);
  }
  EXPECT_EQ(ListBackups(places.backupFolder).size(), 3u);  // the planted link is no copy
}

// Run where the current folder cannot even be searched, restore still finds its copy by name in
// the folder of backups, and no library's own words reach the user.
TEST_F(FileSafetyTest, RestoreByNameWorksFromAFolderThatCannotBeSearched) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  ASSERT_EQ(RunShell(Program("set " + Quoted(save) + " money=100")), 0);
  const Backup copy = ListBackups(places.backupFolder, "Flag01").at(0);
  const std::vector<uint8_t> copyBytes = ReadBytes(copy.path);
  // Everything the user nobody needs is theirs; the folder it starts in is not searchable.
  ASSERT_EQ(RunShell("chown -R 65534:65534 " + Quoted(temp.Path().string()) + " && chmod 0755 " +
                     Quoted(temp.Path().string())),
            0);
  const std::string closed = temp.File("closed");
  fs::create_directory(closed);
  ASSERT_EQ(chmod(closed.c_str(), 0600), 0);
  EXPECT_EQ(
      RunShell("cd " + Quoted(closed) + " && setpriv --reuid=65534 --regid=65534 --clear-groups " +
               Program("restore " + copy.name + " " + Quoted(save))),
      0)
      << ReadText(errors);
  EXPECT_EQ(ReadText(errors), "");
  EXPECT_EQ(ReadBytes(save), copyBytes);
}

// Several `set`s of one save started at the same moment: each either saved (and its money is in
// the save, or in the copy a later one kept of it) or said it did not; the bytes they all read
// first are kept once.
TEST_F(FileSafetyTest, SetsStartedTogetherLoseNoUpdateAndKeepNoCopyTwice) {
  const std::vector<uint8_t> original = ReadBytes(save);
  std::vector<pid_t> children;
  for (unsigned money = 1; money <= 6; ++money) {
    children.push_back(
        Start(Program("set " + Quoted(save) + " money=" + std::to_string(money * 100))));
  }
  std::vector<std::pair<unsigned, int>> results;
  for (unsigned money = 1; money <= 6; ++money) {
    results.emplace_back(money, Finish(children[money - 1]));
    EXPECT_TRUE(results.back().second == 0 || results.back().second == 1);
  }
  ExpectNothingLost(results);
  const std::vector<std::vector<uint8_t>> copies = KeptCopies();
  EXPECT_EQ(std::count(copies.begin(), copies.end(), original), 1);
  for (size_t i = 0; i < copies.size(); ++i) {
    for (size_t j = i + 1; j < copies.size(); ++j) EXPECT_NE(copies[i], copies[j]);
  }
}

// --help says what the commands do to files now: none rewrites a file in place.
TEST_F(FileSafetyTest, HelpSaysHowFilesAreWritten) {
  std::ostringstream out, err;
  ASSERT_EQ(RunSaveCli({"--help"}, places, out, err), kExitOk);
  const std::string help = out.str();
  EXPECT_EQ(help.find("in place"), std::string::npos);
  EXPECT_NE(help.find("FILE (Flag08), all or\n         nothing."), std::string::npos) << help;
  EXPECT_NE(help.find("numbered in the order they are made"), std::string::npos);
  EXPECT_NE(help.find("must be a plain file in the folder of backups"), std::string::npos);
}

// The last step of a write held up for a while (strace delays the rename): whatever puts
// another file in its place meanwhile, a second `set` or another program, is not replaced and
// lost; the command that finds it says so.
class HeldUpRenameTest : public FileSafetyTest {
 protected:
  void SetUp() override {
    if (RunShell("strace -f -qq -o /dev/null -e inject=rename:delay_enter=1 true 2>/dev/null") !=
        0) {
      GTEST_SKIP() << "strace cannot trace here";
    }
  }

  // `set money=` under strace, every rename of it held up for two seconds; returns once the
  // new contents are written beside the save, waiting for their rename. (The leak checker of a
  // sanitizer build cannot run under a tracer.)
  pid_t StartHeldUp(unsigned money) {
    const pid_t child = Start(
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null "
        "-e inject=rename,renameat,renameat2:delay_enter=2000000 " +
        Program("set " + Quoted(save) + " money=" + std::to_string(money * 100)));
    for (int waited = 0; waited < 1000 && !StagedFileThere(); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(StagedFileThere());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // written, flushed, renaming
    return child;
  }

  // The new contents of a save, beside it under a hidden name until they take its place.
  bool StagedFileThere() const {
    for (const auto& entry : fs::directory_iterator(temp.Path())) {
      if (entry.path().filename().string().starts_with(".Flag01.")) return true;
    }
    return false;
  }
};

TEST_F(HeldUpRenameTest, ASecondSetMeanwhileIsNotLost) {
  const pid_t first = StartHeldUp(1);
  const int second = RunShell(Program("set " + Quoted(save) + " money=200"));
  const int firstCode = Finish(first);
  EXPECT_EQ(firstCode, 0) << ReadText(errors);
  ExpectNothingLost({{1, firstCode}, {2, second}});
  if (second != 0) {
    EXPECT_NE(ReadText(errors).find(kChangedMeanwhile), std::string::npos) << ReadText(errors);
  }
  EXPECT_FALSE(StagedFileThere());
}

TEST_F(HeldUpRenameTest, AFileAnotherProgramRenamedIntoPlaceIsLeftThere) {
  const pid_t held = StartHeldUp(1);
  const std::string theirs = temp.File("theirs");
  WriteBytes(theirs, std::vector<uint8_t>(8192, 't'));
  fs::rename(theirs, save);
  EXPECT_EQ(Finish(held), 1);
  EXPECT_EQ(ReadText(errors), std::string(kChangedMeanwhile) + "\n");
  EXPECT_EQ(ReadBytes(save), std::vector<uint8_t>(8192, 't'));
  EXPECT_FALSE(StagedFileThere());
}

}  // namespace
