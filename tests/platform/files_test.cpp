#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/cp932.h"
#include "temp_dir.h"

namespace {

std::string ReadAll(FileHandle& file, uint32_t count) {
  std::string buffer(count, '\0');
  uint32_t got = 0;
  EXPECT_TRUE(file.Read(buffer.data(), count, got));
  buffer.resize(got);
  return buffer;
}

bool WriteText(FileHandle& file, const std::string& text) {
  uint32_t written = 0;
  const bool ok = file.Write(text.data(), static_cast<uint32_t>(text.size()), written);
  return ok && written == text.size();
}

TEST(Files, ReadsAndWritesInPlaceWithoutTruncating) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, "abcdef");
  FileHandle file = FileHandle::OpenExisting(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Error(), 0);
  EXPECT_EQ(file.Size(), 6u);
  EXPECT_EQ(ReadAll(file, 3), "abc");
  ASSERT_TRUE(file.SeekToStart());
  EXPECT_TRUE(WriteText(file, "XY"));
  EXPECT_EQ(ReadAll(file, 100), "cdef");  // the position moved past what was written
  EXPECT_EQ(ReadAll(file, 100), "");      // end of file is a successful empty read
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadFile(path), "XYcdef");
}

TEST(Files, NeverCreatesAFile) {
  TempDir dir;
  const std::string path = dir / "missing.dat";
  FileHandle file = FileHandle::OpenExisting(path);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Error(), ENOENT);
  EXPECT_FALSE(std::filesystem::exists(path));
  uint32_t count = 1;
  char byte = 0;
  EXPECT_FALSE(file.Read(&byte, 1, count));
  EXPECT_FALSE(file.Write(&byte, 1, count));
  EXPECT_FALSE(file.Size());
}

// The refusals hold for root too (these tests may run as root).
TEST(Files, RefusesWhatWindowsWouldNotOpenForWriting) {
  TempDir dir;
  WriteFile(dir / "plain.dat", "x");
  WriteFile(dir / "a?b.dat", "x");  // exists, so a '?' would open it if it were not refused
  WriteFile(dir / "a*b.dat", "x");
  for (const auto& [name, mode] : {std::pair{"ro.dat", 0444}, {"rx.dat", 0555}, {"none.dat", 0}}) {
    WriteFile(dir / name, "x");
    ASSERT_EQ(chmod((dir / name).c_str(), static_cast<mode_t>(mode)), 0);
  }
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"", ENOENT},
      {dir / "folder", EISDIR},
      {dir / "ro.dat", EACCES},
      {dir / "rx.dat", EACCES},
      {dir / "none.dat", EACCES},
      {dir / "a?b.dat", EINVAL},
      {dir / "a*b.dat", EINVAL},
      {dir / "plain.dat" + std::string(1, '\0') + "x", EINVAL},
      {dir / "plain.dat\x81", EILSEQ},  // a lead byte with no trail
      {dir / "pipe", EINVAL},           // must neither hang nor open
  };
  for (const Case& c : cases) {
    const FileHandle file = FileHandle::OpenExisting(c.path);
    EXPECT_FALSE(file.IsOpen()) << c.path;
    EXPECT_EQ(file.Error(), c.error) << c.path;
  }
  EXPECT_EQ(ReadFile(dir / "ro.dat"), "x");
}

TEST(Files, AnyWriteBitMakesAFileWritable) {
  TempDir dir;
  for (const int mode : {0600, 0200, 0020, 0002}) {
    const std::string path = dir / ("mode" + std::to_string(mode));
    WriteFile(path, "x");
    ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
    EXPECT_TRUE(FileHandle::OpenExisting(path).IsOpen()) << std::oct << mode;
  }
}

TEST(Files, Cp932PathIsConvertedForTheFileSystem) {
  TempDir dir;
  const std::string utf8Name = "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\xE8\xA1\xA8.dat";  // セーブ表
  WriteFile(dir / utf8Name, "save");
  FileHandle file = FileHandle::OpenExisting(Sjis(dir.Path()) + "/" + Sjis(utf8Name));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAll(file, 4), "save");
}

TEST(Files, FailedWriteToAFullDevice) {
  for (const bool writeThrough : {false, true}) {
    FileHandle file = FileHandle::OpenExisting("/dev/full", writeThrough);
    ASSERT_TRUE(file.IsOpen()) << file.Error();
    uint32_t written = 99;
    EXPECT_FALSE(file.Write("abc", 3, written));
    EXPECT_EQ(written, 0u);
  }
}

TEST(Files, WriteThroughWritesEverything) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, std::string(4096, 'a'));
  FileHandle file = FileHandle::OpenExisting(path, true);
  ASSERT_TRUE(file.IsOpen());
  const std::string data(10000, 'b');
  EXPECT_TRUE(WriteText(file, data));
  EXPECT_EQ(ReadFile(path), data);
  uint32_t written = 1;
  EXPECT_TRUE(file.Write(nullptr, 0, written));
  EXPECT_EQ(written, 0u);
}

TEST(Files, SizeLikeGetFileSize) {
  TempDir dir;
  struct Case {
    off_t length;
    std::optional<uint32_t> size;
  };
  const Case cases[] = {
      {0, 0u},
      {1234, 1234u},
      {0xFFFFFFFE, 0xFFFFFFFEu},
      {0xFFFFFFFF, std::nullopt},  // GetFileSize's failure value
      {0x100000000, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "sparse.dat";
    WriteFile(path, "");
    ASSERT_EQ(truncate(path.c_str(), c.length), 0);
    const FileHandle file = FileHandle::OpenExisting(path);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), c.size) << c.length;
  }
}

TEST(Files, MovingHandsTheFileOver) {
  TempDir dir;
  WriteFile(dir / "save.dat", "abc");
  FileHandle first = FileHandle::OpenExisting(dir / "save.dat");
  FileHandle second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  FileHandle third;
  third = std::move(second);
  EXPECT_EQ(ReadAll(third, 3), "abc");
}

}  // namespace
