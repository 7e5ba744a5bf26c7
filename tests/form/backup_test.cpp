// Backups: every file a command changes is copied aside first, and can be put back.

#include "savefile/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "services/backups.h"
#include "services/cp932.h"
#include "save_helpers.h"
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

  const std::vector<Backup> ofFlag02 = ListBackups("Flag02");
  ASSERT_EQ(ofFlag02.size(), 2u);
  EXPECT_EQ(ReadBytes(ofFlag02[1].path), other);  // oldest last
  EXPECT_EQ(ReadBytes(ofFlag02[0].path).at(4680), 201);
  ASSERT_EQ(ListBackups("Flag01").size(), 1u);
  EXPECT_EQ(ReadBytes(ListBackups("Flag01")[0].path), first);
  ASSERT_EQ(ListBackups("Flag08").size(), 1u);
  EXPECT_EQ(ReadBytes(ListBackups("Flag08")[0].path), FlagFileBytes());
  EXPECT_EQ(ListBackups().size(), 4u);
  EXPECT_EQ(fs::path(ofFlag02[0].path).parent_path(), temp.File("state/tolvane95-edit/backups"));

  // Nothing but the chosen files was ever written into the game's folder.
  EXPECT_EQ(NamesIn(temp.File("game")), (std::vector<std::string>{"Flag01", "Flag02", "Flag08"}));
}

TEST_F(BackupTest, TheNewestTwentyOfEachNameAreKept) {
  for (uint8_t i = 0; i < 25; ++i) {
    ASSERT_TRUE(MakeBackup("Flag01", std::vector<uint8_t>(10, i)));
  }
  ASSERT_TRUE(MakeBackup("Flag02", std::vector<uint8_t>(10, 99)));
  const std::vector<Backup> kept = ListBackups("Flag01");
  ASSERT_EQ(kept.size(), kBackupsKept);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(ReadBytes(kept[i].path), std::vector<uint8_t>(10, static_cast<uint8_t>(24 - i)));
  }
  EXPECT_EQ(ListBackups("Flag02").size(), 1u);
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
  ASSERT_TRUE(MakeBackup("Flag01", original));
  const std::string copy = ListBackups("Flag01").at(0).path;
  const std::vector<uint8_t> edited(8192, 0x22);  // shorter: the restore must not keep a tail
  WriteBytes(InGame("Flag01"), edited);

  EXPECT_EQ(RestoreBackup(copy, Sjis(InGame("Flag01"))), RestoreOutcome::Restored);
  EXPECT_EQ(ReadBytes(InGame("Flag01")), original);
  const std::vector<Backup> kept = ListBackups("Flag01");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(ReadBytes(kept[0].path), edited);  // what the restore replaced
  EXPECT_EQ(NamesIn(temp.File("game")), std::vector<std::string>{"Flag01"});
}

TEST_F(BackupTest, RestoreRefusesWhatItCannotDoAndChangesNothing) {
  const std::vector<uint8_t> bytes(8192, 0x33);
  WriteBytes(InGame("Flag01"), bytes);
  ASSERT_TRUE(MakeBackup("Flag01", std::vector<uint8_t>(8192, 0x44)));
  const std::string copy = ListBackups("Flag01").at(0).path;
  const std::string huge = temp.File("huge");
  WriteBytes(huge, {});
  fs::resize_file(huge, (16u << 20) + 1);

  struct Case {
    std::string backup;
    std::string target;
    RestoreOutcome outcome;
  };
  const Case cases[] = {
      {temp.File("missing"), InGame("Flag01"), RestoreOutcome::BackupUnreadable},
      {temp.File("game"), InGame("Flag01"), RestoreOutcome::BackupUnreadable},
      {huge, InGame("Flag01"), RestoreOutcome::BackupUnreadable},
      {copy, InGame("Flag05"), RestoreOutcome::CannotOpen},  // never creates a file
      {copy, temp.File("game"), RestoreOutcome::CannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup + " -> " + c.target);
    EXPECT_EQ(RestoreBackup(c.backup, Sjis(c.target)), c.outcome);
    EXPECT_EQ(ReadBytes(InGame("Flag01")), bytes);
    EXPECT_FALSE(fs::exists(InGame("Flag05")));
  }
}

}  // namespace
