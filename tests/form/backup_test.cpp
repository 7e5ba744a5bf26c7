// Backups: every file a command changes is copied aside first, and can be put back.

#include "savefile/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "save_helpers.h"
#include "services/backup_stamps.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FlagFileBytes() {
  std::vector<uint8_t> bytes(3712, 0x44);
  std::copy_n("flagini.mes", 12, bytes.begin());
  return bytes;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BackupTest : public FormTest {
 protected:
  // The game's folder, which must hold nothing but what the user had and chose.
  std::string InGame(const std::string& name) const { return temp.File("game/" + name); }

  void SetUp() override {
    FormTest::SetUp();
    fs::create_directory(temp.File("game"));
  }
};

TEST_F(BackupTest, EveryChangedFileIsKeptAsItWasBeforeTheChange) {
  const std::vector<uint8_t> first = InRangeSave().Bytes();
  const std::vector<uint8_t> other(8192, 0x11);
  WriteBytes(InGame("Flag01"), first);
  WriteBytes(InGame("Flag02"), other);
  WriteBytes(InGame("Flag08"), FlagFileBytes());

  Open(InGame("Flag01"));
  form->HeroineFields[0].Edit.UserSetText("201");
  SaveAs(InGame("Flag02"));
  SaveAs(InGame("Flag01"));
  // Saving again over a file whose old bytes are kept already makes no second copy.
  form->HeroineFields[0].Edit.UserSetText("202");
  SaveAs(InGame("Flag02"));
  dialogs.Answer(InGame("Flag08"));
  form->EnableAllCommand.UserClick();
  ASSERT_EQ(TakeBoxes().size(), 1u);  // "書き換えました"

  const std::vector<Backup> ofFlag02 = ListBackups(places.backupFolder, "Flag02");
  ASSERT_EQ(ofFlag02.size(), 2u);
  EXPECT_EQ(ReadBytes(ofFlag02[1].path), other);  // oldest last
  EXPECT_EQ(ReadBytes(ofFlag02[0].path).at(4680), 201);
  ASSERT_EQ(ListBackups(places.backupFolder, "Flag01").size(), 1u);
  EXPECT_EQ(ReadBytes(ListBackups(places.backupFolder, "Flag01")[0].path), first);
  ASSERT_EQ(ListBackups(places.backupFolder, "Flag08").size(), 1u);
  EXPECT_EQ(ReadBytes(ListBackups(places.backupFolder, "Flag08")[0].path), FlagFileBytes());
  EXPECT_EQ(ListBackups(places.backupFolder).size(), 4u);
  EXPECT_EQ(fs::path(ofFlag02[0].path).parent_path(), temp.File("state/tolvane95-edit/backups"));

  // Nothing but the chosen files was ever written into the game's folder.
  EXPECT_EQ(NamesIn(temp.File("game")), (std::vector<std::string>{"Flag01", "Flag02", "Flag08"}));
}

TEST_F(BackupTest, TheNewestTwentyOfEachNameAreKept) {
  for (uint8_t i = 0; i < 25; ++i) {
    ASSERT_TRUE(MakeBackup(places.backupFolder, "Flag01", std::vector<uint8_t>(10, i)));
  }
  ASSERT_TRUE(MakeBackup(places.backupFolder, "Flag02", std::vector<uint8_t>(10, 99)));
  const std::vector<Backup> kept = ListBackups(places.backupFolder, "Flag01");
  ASSERT_EQ(kept.size(), kBackupsKept);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(ReadBytes(kept[i].path), std::vector<uint8_t>(10, static_cast<uint8_t>(24 - i)));
  }
  EXPECT_EQ(ListBackups(places.backupFolder, "Flag02").size(), 1u);
}

// Without its copy no file is changed: the command stops with a message before anything else.
TEST_F(BackupTest, ABackupThatCannotBeMadeStopsTheCommand) {
  WriteBytes(temp.File("state"), {});  // a file where the folder of backups would go
  const std::vector<uint8_t> other(8192, 0x11);
  WriteBytes(InGame("Flag01"), InRangeSave().Bytes());
  WriteBytes(InGame("Flag02"), other);
  WriteBytes(InGame("Flag08"), FlagFileBytes());

  Open(InGame("Flag01"));
  form->HeroineFields[0].Edit.UserSetText("201");
  const WindowState before = StateOf(*form);
  SaveAs(InGame("Flag02"));
  ExpectOneBox("バックアップを作成できません");
  EXPECT_EQ(ReadBytes(InGame("Flag02")), other);
  WindowState expected = before;
  expected.saveFileName = "Flag02";
  EXPECT_EQ(StateOf(*form), expected);

  dialogs.Answer(InGame("Flag08"));
  form->EnableAllCommand.UserClick();
  ExpectOneBox("バックアップを作成できません");
  EXPECT_EQ(ReadBytes(InGame("Flag08")), FlagFileBytes());
}

TEST_F(BackupTest, RestorePutsTheExactBytesBackAndCanItselfBeUndone) {
  const std::vector<uint8_t> original = InRangeSave(9000).Bytes();
  WriteBytes(InGame("Flag01"), original);
  ASSERT_TRUE(MakeBackup(places.backupFolder, "Flag01", original));
  const std::string copy = ListBackups(places.backupFolder, "Flag01").at(0).path;
  const std::vector<uint8_t> edited(8192, 0x22);  // shorter: the restore must not keep a tail
  WriteBytes(InGame("Flag01"), edited);

  EXPECT_EQ(RestoreBackup(places.backupFolder, copy, Sjis(InGame("Flag01"))),
            RestoreOutcome::Restored);
  EXPECT_EQ(ReadBytes(InGame("Flag01")), original);
  const std::vector<Backup> kept = ListBackups(places.backupFolder, "Flag01");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(ReadBytes(kept[0].path), edited);  // what the restore replaced
  EXPECT_EQ(NamesIn(temp.File("game")), std::vector<std::string>{"Flag01"});
}

// A copy goes back only where the command it was made for would have written it, and only from
// a plain file in the folder of backups: no link there is followed (one planted there put
// another file's bytes into a save before), no path leads out of it, no file is read past the
// cap.
TEST_F(BackupTest, RestoreRefusesWhatItCannotDoAndChangesNothing) {
  const std::vector<uint8_t> save(8192, 0x33);
  const std::vector<uint8_t> flagFile = FlagFileBytes();
  WriteBytes(InGame("Flag01"), save);
  WriteBytes(InGame("Flag08"), flagFile);
  WriteBytes(InGame("Flag08-copy"), flagFile);  // the flag file under another name
  const std::string& folder = places.backupFolder;
  ASSERT_TRUE(MakeBackup(folder, "Flag01", std::vector<uint8_t>(8192, 0x44)));
  ASSERT_TRUE(MakeBackup(folder, "Flag08", flagFile));
  const std::string saveCopy = ListBackups(folder, "Flag01").at(0).name;
  const std::string flagCopy = ListBackups(folder, "Flag08").at(0).name;
  const auto inFolder = [&](const std::string& name) { return (fs::path(folder) / name).string(); };

  // Names as a copy's: a file far too large, a folder, links to a copy and to a file elsewhere,
  // a copy outside the folder, the flag file's name over a save's bytes and the other way round.
  const std::string huge = "Flag01.000090-20990101T000000Z";
  WriteBytes(inFolder(huge), {});
  fs::resize_file(inFolder(huge), (16u << 20) + 1);
  fs::create_directory(inFolder("Flag01.000091-20990101T000000Z"));
  WriteBytes(temp.File("passwd"), std::vector<uint8_t>(9000, 'x'));
#ifndef _WIN32  // links to files are the administrator's alone there
  fs::create_symlink(temp.File("passwd"), inFolder("Flag01.20991231-000000"));
  fs::create_symlink(inFolder(saveCopy), inFolder("Flag01.000092-20990101T000000Z"));
#endif
  fs::copy_file(inFolder(saveCopy), temp.File("Flag01.000001-20990101T000000Z"));
  WriteBytes(inFolder("Flag08.000093-20990101T000000Z"), save);
  WriteBytes(inFolder("Flag02.000094-20990101T000000Z"), flagFile);
  const size_t copiesBefore = ListBackups(folder).size();

  struct Case {
    std::string backup;
    std::string target;
    RestoreOutcome outcome;
  };
  const Case cases[] = {
      {"Flag01.000099-20990101T000000Z", InGame("Flag01"), RestoreOutcome::NotABackup},
      {inFolder("Flag01.000091-20990101T000000Z"), InGame("Flag01"), RestoreOutcome::NotABackup},
      {"Flag01.20991231-000000", InGame("Flag01"), RestoreOutcome::NotABackup},
      {"Flag01.000092-20990101T000000Z", InGame("Flag01"), RestoreOutcome::NotABackup},
      {temp.File("Flag01.000001-20990101T000000Z"), InGame("Flag01"), RestoreOutcome::NotABackup},
      {inFolder("../backups/" + saveCopy), InGame("Flag01"), RestoreOutcome::NotABackup},
      {inFolder(".."), InGame("Flag01"), RestoreOutcome::NotABackup},
      {"..", InGame("Flag01"), RestoreOutcome::NotABackup},
      {temp.File("passwd"), InGame("Flag01"), RestoreOutcome::NotABackup},
      {"", InGame("Flag01"), RestoreOutcome::NotABackup},
      {huge, InGame("Flag01"), RestoreOutcome::BackupUnreadable},
      {flagCopy, InGame("Flag01"), RestoreOutcome::NotASave},
      {"Flag08.000093-20990101T000000Z", InGame("Flag01"), RestoreOutcome::NotASave},
      {"Flag02.000094-20990101T000000Z", InGame("Flag01"), RestoreOutcome::NotASave},
      {saveCopy, InGame("Flag08"), RestoreOutcome::NotTheFlagFile},
      {saveCopy, InGame("Flag08-copy"), RestoreOutcome::NotTheFlagFile},
      {"Flag08.000093-20990101T000000Z", InGame("Flag08"), RestoreOutcome::NotTheFlagFile},
      {saveCopy, InGame("Flag05"), RestoreOutcome::CannotOpen},  // never creates a file
      {saveCopy, temp.File("game"), RestoreOutcome::CannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup + " -> " + c.target);
    EXPECT_EQ(RestoreBackup(folder, c.backup, Sjis(c.target)), c.outcome);
    EXPECT_EQ(ReadBytes(InGame("Flag01")), save);
    EXPECT_EQ(ReadBytes(InGame("Flag08")), flagFile);
    EXPECT_EQ(ReadBytes(InGame("Flag08-copy")), flagFile);
    EXPECT_FALSE(fs::exists(InGame("Flag05")));
    EXPECT_EQ(ListBackups(folder).size(), copiesBefore);
  }

  // What the checks let through: each kind over its own kind, by name or by full path.
  EXPECT_EQ(RestoreBackup(folder, flagCopy, Sjis(InGame("Flag08-copy"))), RestoreOutcome::Restored);
  EXPECT_EQ(RestoreBackup(folder, inFolder(saveCopy), Sjis(InGame("Flag01"))),
            RestoreOutcome::Restored);
  EXPECT_EQ(ReadBytes(InGame("Flag01")), std::vector<uint8_t>(8192, 0x44));
}

// Copies named by the local time alone, as earlier versions made them, are still listed (older
// than every numbered copy, in the order of their times) and can still be put back.
TEST_F(BackupTest, CopiesNamedByTheLocalTimeAloneStayListedAndRestorable) {
  const std::string& folder = places.backupFolder;
  fs::create_directories(folder);
  const auto put = [&](const std::string& name, uint8_t fill) {
    WriteBytes((fs::path(folder) / name).string(), std::vector<uint8_t>(8192, fill));
  };
  put("Flag01.20261213-153000", 1);
  put("Flag01.20261213-153000-2", 2);
  put("Flag01.20270101-090000", 3);
  ASSERT_TRUE(MakeBackup(folder, "Flag01", std::vector<uint8_t>(8192, 4)));

  const std::vector<Backup> kept = ListBackups(folder, "Flag01");
  std::vector<std::string> names;
  for (const Backup& backup : kept) names.push_back(backup.name);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_TRUE(names[0].starts_with("Flag01.000001-")) << names[0];
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
            (std::vector<std::string>{"Flag01.20270101-090000", "Flag01.20261213-153000-2",
                                      "Flag01.20261213-153000"}));
  EXPECT_EQ(BackupTimeText(kept[2].stamp), "2026-12-13 15:30:00 (2)");
  EXPECT_EQ(BackupTimeText(kept[3].stamp), "2026-12-13 15:30:00");

  WriteBytes(InGame("Flag01"), std::vector<uint8_t>(8192, 9));
  EXPECT_EQ(RestoreBackup(folder, "Flag01.20261213-153000-2", Sjis(InGame("Flag01"))),
            RestoreOutcome::Restored);
  EXPECT_EQ(ReadBytes(InGame("Flag01")), std::vector<uint8_t>(8192, 2));
}

}  // namespace
