// The backup service itself: the order of the copies, what is kept, and runs side by side.

#include "services/backups.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "services/backup_stamps.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> Filled(uint8_t value) { return std::vector<uint8_t>(64, value); }

std::vector<uint8_t> BytesOf(const Backup& backup) {
  const std::string text = ReadFile(backup.path);
  return {text.begin(), text.end()};
}

void ResetTimeZone() {
#ifdef _WIN32
  _tzset();
#else
  tzset();
#endif
}

class BackupServiceTest : public ::testing::Test {
 protected:
  TempDir temp;
  const std::string folder = temp / "backups";
};

// Local time goes back an hour at the end of summer time, and jumps when the user travels or a
// job runs in UTC beside a desktop in Tokyo. The copy made last must stay the newest whatever the
// clock said: listed first, and never the one that gives way to the newest twenty.
TEST_F(BackupServiceTest, ACopyMadeAfterTheClockWentBackIsTheNewestAndIsKept) {
  {
    const ScopedEnv summer("TZ", "UTC-2");
    ResetTimeZone();
    for (uint8_t i = 0; i < kBackupsKept; ++i) ASSERT_TRUE(MakeBackup(folder, "Flag01", Filled(i)));
  }
  {
    const ScopedEnv winter("TZ", "UTC-1");
    ResetTimeZone();
    ASSERT_TRUE(MakeBackup(folder, "Flag01", Filled(99)));
  }
  ResetTimeZone();
  const std::vector<Backup> kept = ListBackups(folder, "Flag01");
  ASSERT_EQ(kept.size(), kBackupsKept);
  EXPECT_EQ(BytesOf(kept.front()), Filled(99));
  EXPECT_EQ(BytesOf(kept.back()), Filled(1));  // the oldest went
  for (size_t i = 1; i < kept.size(); ++i) {
    EXPECT_EQ(BytesOf(kept[i]), Filled(static_cast<uint8_t>(kBackupsKept - i)));
  }
}

// Numbered in the order they are made, each after the highest kept, whatever names are there.
TEST_F(BackupServiceTest, CopiesAreNumberedPastTheHighestKept) {
  ASSERT_TRUE(MakeBackup(folder, "Flag01", Filled(1)));
  ASSERT_TRUE(MakeBackup(folder, "Flag02", Filled(1)));
  // A copy numbered far ahead, as a clock far ahead never could make one look.
  WriteFile((std::filesystem::path(folder) / "Flag01.000500-20000101T000000Z").string(), "old");
  ASSERT_TRUE(MakeBackup(folder, "Flag01", Filled(2)));
  const std::vector<Backup> kept = ListBackups(folder, "Flag01");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].stamp.sequence, 501u);
  EXPECT_EQ(BytesOf(kept[0]), Filled(2));
  EXPECT_EQ(kept[1].stamp.sequence, 500u);
  EXPECT_EQ(kept[2].stamp.sequence, 1u);
  EXPECT_EQ(ListBackups(folder, "Flag02").at(0).stamp.sequence, 1u);
  EXPECT_TRUE(kept[2].name.starts_with("Flag01.000001-")) << kept[2].name;

  // A number no run of the editor could reach is no place to count on from.
  WriteFile((std::filesystem::path(folder) / "Flag02.999999999999999-20000101T000000Z").string(),
            "by hand");
  for (uint8_t i = 2; i <= 3; ++i) ASSERT_TRUE(MakeBackup(folder, "Flag02", Filled(i)));
  const std::vector<Backup> flag02 = ListBackups(folder, "Flag02");
  ASSERT_EQ(flag02.size(), 4u);
  EXPECT_EQ(flag02[1].stamp.sequence, 3u);
  EXPECT_EQ(BytesOf(flag02[1]), Filled(3));
  EXPECT_EQ(flag02[2].stamp.sequence, 2u);
}

TEST(BackupStamps, ReadOnlyWhatACopyIsNamed) {
  struct Case {
    const char* name;
    bool copy;
    uint64_t sequence;
  };
  const Case cases[] = {
      {"Flag01.000001-20261213T063000Z", true, 1},
      {"Flag01.1234567-20261213T063000Z", true, 1234567},
      {"Flag01.999999999999999-20261213T063000Z", true, 999999999999999},
      {"Flag01.1000000000000000-20261213T063000Z", false, 0},  // made by hand: no copy
      {"Flag.01.000002-20261213T063000Z", true, 2},
      {"Flag01.20261213-153000", true, 0},
      {"Flag01.20261213-153000-3", true, 0},
      {"Flag01.000000-20261213T063000Z", false, 0},  // numbers start at 1
      {"Flag01.00001-20261213T063000Z", false, 0},   // six digits at least
      {"Flag01.000001-20261213T063000", false, 0},
      {"Flag01.000001-20261213-063000Z", false, 0},
      {"Flag01.20261213-1530", false, 0},
      {"Flag01.20261213-153000-", false, 0},
      {".Flag01.tolvane-a1b2c3", false, 0},
      {".lock", false, 0},
      {"Flag01", false, 0},
      {".000001-20261213T063000Z", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseBackupName(c.name);
    ASSERT_EQ(parsed.has_value(), c.copy);
    if (parsed) {
      EXPECT_EQ(parsed->second.sequence, c.sequence);
    }
  }
  EXPECT_EQ(NewBackupStamp(42, 1'797'138'000), "000042-20261213T050000Z");
}

#ifndef _WIN32
// Two commands that keep the same bytes at the same moment (two `set`s started together) make
// one copy between them; different bytes each get a copy and a number of their own.
TEST_F(BackupServiceTest, RunsSideBySideKeepOneCopyOfTheSameBytesAndNumberEachOther) {
  constexpr int kRuns = 8;
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same ? "the same bytes" : "different bytes");
    TempDir round;
    const std::string roundFolder = round / "backups";
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        char go = 0;
        close(start[1]);
        const bool started = read(start[0], &go, 1) == 0;  // all at once, when the pipe closes
        const std::vector<uint8_t> bytes = Filled(same ? 7 : static_cast<uint8_t>(run));
        _exit(started && MakeBackup(roundFolder, "Flag01", bytes) ? 0 : 1);
      }
      children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<Backup> kept = ListBackups(roundFolder, "Flag01");
    ASSERT_EQ(kept.size(), same ? 1u : static_cast<size_t>(kRuns));
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].stamp.sequence, kept.size() - i);
    }
  }
}
#endif

#ifdef _WIN32
// Windows compares file names without regard to case: "flag01" and "FLAG01" are one file, so
// their copies are one file's copies.
TEST_F(BackupServiceTest, ANameInAnyLetterCaseIsTheSameFile) {
  ASSERT_TRUE(MakeBackup(folder, "flag01", Filled(1)));
  ASSERT_TRUE(MakeBackup(folder, "FLAG01", Filled(1)));  // the same bytes: no second copy
  ASSERT_TRUE(MakeBackup(folder, "FLAG01", Filled(2)));
  for (const char* name : {"Flag01", "flag01", "FLAG01"}) {
    SCOPED_TRACE(name);
    const std::vector<Backup> kept = ListBackups(folder, std::string(name));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(BytesOf(kept[0]), Filled(2));
    EXPECT_EQ(kept[0].stamp.sequence, 2u);
    EXPECT_EQ(kept[1].stamp.sequence, 1u);
  }
  EXPECT_TRUE(ListBackups(folder, std::string("Flag02")).empty());
}
#endif

}  // namespace
