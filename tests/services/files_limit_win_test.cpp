#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "services/files.h"
#include "services/paths.h"
#include "support/temp_dir.h"

// Run only by the CTest entry FilesUnderAFileSizeLimit, under a limit of 64 blocks (32 KiB) set
// outside the program: a write past it fails half-way, as on a full disk.

namespace {

constexpr size_t kLimit = 64 * 512;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> FolderEntries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(PathUtf8(entry.path().filename()));
  }
  return names;
}

TEST(FilesUnderALimit, TheLimitIsInForce) {
  TempDir dir;
  WriteFile(dir / "big", std::string(2 * kLimit, 'x'));
  EXPECT_EQ(ReadFile(dir / "big").size(), kLimit) << "not run under the limit of 32 KiB";
}

// However the file is reached (a rename of a new copy, or in place beside a hard link or another
// program's handle), a write cut short leaves every old byte and no stray file.
TEST(FilesUnderALimit, AReplacementCutShortLeavesEveryOldByte) {
  const std::string old(16 * 1024, 'o');
  for (const char* how : {"plain", "hard link", "held by the game"}) {
    SCOPED_TRACE(how);
    TempDir dir;
    const std::string path = dir / "save.dat";
    WriteFile(path, old);
    std::vector<std::string> names{"save.dat"};
    if (std::string(how) == "hard link") {
      ASSERT_TRUE(CreateHardLinkW(Utf8Path(dir / "other.dat").c_str(), Utf8Path(path).c_str(),
                                  nullptr));
      names.insert(names.begin(), "other.dat");
    }
    HANDLE game = INVALID_HANDLE_VALUE;
    if (std::string(how) == "held by the game") {
      game = CreateFileW(Utf8Path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(game, INVALID_HANDLE_VALUE);
    }
    FileHandle file = FileHandle::OpenExisting(path, true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.ReplaceContents(Bytes(std::string(3 * kLimit / 2, 'n'))), ReplaceResult::Failed);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderEntries(dir), names);
    EXPECT_EQ(file.ReplaceContents(Bytes(std::string(kLimit / 2, 'y'))),
              ReplaceResult::Replaced);  // within the limit
    EXPECT_EQ(file.ReplaceContents(Bytes(std::string(2 * kLimit, 'n'))), ReplaceResult::Failed);
    file.Close();
    if (game != INVALID_HANDLE_VALUE) CloseHandle(game);
    EXPECT_EQ(ReadFile(path), std::string(kLimit / 2, 'y'));
    EXPECT_EQ(FolderEntries(dir), names);
  }
}

}  // namespace
