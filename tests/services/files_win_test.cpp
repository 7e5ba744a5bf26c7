#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "services/files.h"
#include "services/paths.h"
#include "support/temp_dir.h"

// What the file service does on Windows beyond the portable tests in files_test.cpp.

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::wstring Wide(const std::string& path) { return Utf8Path(path).wstring(); }

std::vector<std::string> FolderEntries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(PathUtf8(entry.path().filename()));
  }
  return names;
}

// Another program holding the file open as the game would: reading and writing, sharing both.
class OtherHolder {
 public:
  explicit OtherHolder(const std::string& path)
      : handle_(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~OtherHolder() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(FilesWindows, RefusesWhatCannotBeOpenedForWriting) {
  TempDir dir;
  WriteFile(dir / "plain.dat", "x");
  WriteFile(dir / "ro.dat", "x");
  ASSERT_TRUE(SetFileAttributesW(Wide(dir / "ro.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(Utf8Path(dir / "folder"));

  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"", ENOENT},
      {dir / "missing.dat", ENOENT},
      {dir / "folder", EISDIR},
      {dir / "ro.dat", EACCES},  // the read-only attribute
      {dir / "a?b.dat", EINVAL},
      {dir / "a*b.dat", EINVAL},
      {dir / "plain.dat" + std::string(1, '\0') + "x", EINVAL},
      {dir / "plain.dat\x81", EILSEQ},  // a lead byte with no trail
      // Devices are never opened, not even to look: a serial port reacts to that.
      {"NUL", EINVAL},
      {"CON", EINVAL},
      {"COM1", EINVAL},
      {dir / "nul.dat", EINVAL},
      {"\\\\.\\pipe\\tolvane-test", EINVAL},
      {"\\\\?\\" + (dir / "plain.dat"), EINVAL},  // no '?' opens anything
  };
  for (const Case& c : cases) {
    const FileHandle file = FileHandle::OpenExisting(c.path);
    EXPECT_FALSE(file.IsOpen()) << c.path;
    EXPECT_EQ(file.Error(), c.error) << c.path;
  }
  SetFileAttributesW(Wide(dir / "ro.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(dir / "ro.dat"), "x");
}

TEST(FilesWindows, PathsTakeBackslashesAndJapaneseNames) {
  TempDir dir;
  const std::string utf8Name = "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\xE8\xA1\xA8";  // セーブ表
  std::filesystem::create_directory(Utf8Path(dir / utf8Name));
  WriteFile(dir / utf8Name + "\\Flag01", "save");
  // 表 ends in the byte 0x5C, which is no separator here.
  const AnsiString path = Sjis(PathUtf8(dir.Path())) + "\\" + Sjis(utf8Name) + "\\Flag01";
  FileHandle file = FileHandle::OpenExisting(path);
  ASSERT_TRUE(file.IsOpen()) << file.Error();
  ASSERT_EQ(file.ReplaceContents(Bytes("new save")), ReplaceResult::Replaced);
  file.Close();
  EXPECT_EQ(ReadFile(dir / utf8Name + "\\Flag01"), "new save");
}

// While the editor holds a save, no other program can swap another file in or delete it; the
// handle shares reading and writing only.
TEST(FilesWindows, AnOpenSaveCannotBeSwappedOrDeleted) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, "old");
  FileHandle file = FileHandle::OpenExisting(path, true);
  ASSERT_TRUE(file.IsOpen());
  WriteFile(dir / "theirs", "theirs");
  EXPECT_FALSE(
      MoveFileExW(Wide(dir / "theirs").c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(DeleteFileW(Wide(path).c_str()));
  EXPECT_TRUE(OtherHolder(path).IsOpen());  // reading and writing are shared
  ASSERT_EQ(file.ReplaceContents(Bytes("mine")), ReplaceResult::Replaced);
  EXPECT_EQ(ReadFile(path), "mine");
}

// (The file's creation time is kept too where the file system can set it; Wine's cannot.)
TEST(FilesWindows, ReplacementKeepsTheFilesAttributes) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, std::string(100, 'o'));
  const std::wstring wide = Wide(path);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

  FileHandle file = FileHandle::OpenExisting(path, true);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(file.ReplaceContents(Bytes("new")), ReplaceResult::Replaced);
  EXPECT_EQ(file.ReadAll(100).bytes, Bytes("new"));  // the handle goes on with the new file

  WIN32_FILE_ATTRIBUTE_DATA after{};
  ASSERT_TRUE(GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(after.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"save.dat"});
}

// The game keeping its save open stops the rename, not the write: the file is rewritten in place
// and the game sees the new bytes through its own handle.
TEST(FilesWindows, AFileAnotherProgramHoldsIsRewrittenInPlace) {
  for (const std::string& contents : {std::string(10000, 'n'), std::string("short")}) {
    SCOPED_TRACE(contents.size());
    TempDir dir;
    const std::string path = dir / "save.dat";
    WriteFile(path, std::string(4096, 'o'));
    const OtherHolder game(path);
    ASSERT_TRUE(game.IsOpen());
    FileHandle file = FileHandle::OpenExisting(path, true);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(file.ReplaceContents(Bytes(contents)), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFile(path), contents);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"save.dat"});
  }
}

TEST(FilesWindows, AHardLinkedFileKeepsAllItsNames) {
  TempDir dir;
  WriteFile(dir / "other.dat", "old");
  ASSERT_TRUE(
      CreateHardLinkW(Wide(dir / "save.dat").c_str(), Wide(dir / "other.dat").c_str(), nullptr));
  FileHandle linked = FileHandle::OpenExisting(dir / "save.dat", true);
  ASSERT_TRUE(linked.IsOpen());
  ASSERT_EQ(linked.ReplaceContents(Bytes("new")), ReplaceResult::Replaced);
  EXPECT_EQ(ReadFile(dir / "other.dat"), "new");
  EXPECT_EQ(HardLinkCount(dir / "save.dat"), 2u);
}

// Under Wine a link is a Unix one, which Wine follows on its own; scripts/test-windows.sh checks
// that case from outside.
TEST(FilesWindows, ASymbolicLinkStaysALink) {
  TempDir dir;
  std::filesystem::create_directory(Utf8Path(dir / "real"));
  WriteFile(dir / "real\\Flag01", "old");
  std::error_code error;
  std::filesystem::create_symlink(Utf8Path(dir / "real\\Flag01"), Utf8Path(dir / "Flag01"),
                                  error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  FileHandle file = FileHandle::OpenExisting(dir / "Flag01", true);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(file.ReplaceContents(Bytes("new")), ReplaceResult::Replaced);
  EXPECT_TRUE(std::filesystem::is_symlink(Utf8Path(dir / "Flag01")));
  EXPECT_EQ(ReadFile(dir / "real\\Flag01"), "new");
}

}  // namespace
