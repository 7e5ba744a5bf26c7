#include "services/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifndef _WIN32
#include "file_size_limit.h"
#endif
#include "services/cp932.h"
#include "services/paths.h"
#include "support/temp_dir.h"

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

#ifndef _WIN32
// The refusals hold for root too (these tests may run as root). Windows: files_win_test.cpp.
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
      {"/dev/full", EINVAL},            // a device is never a save, nor replaced by one
      {"/dev/null", EINVAL},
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
#endif

TEST(Files, Cp932PathIsConvertedForTheFileSystem) {
  TempDir dir;
  const std::string utf8Name = "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\xE8\xA1\xA8.dat";  // セーブ表
  WriteFile(dir / utf8Name, "save");
  FileHandle file = FileHandle::OpenExisting(Sjis(PathUtf8(dir.Path())) + "/" + Sjis(utf8Name));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAll(file, 4), "save");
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
    uint64_t length;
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
    std::filesystem::resize_file(Utf8Path(path), c.length);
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

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Whatever is left in the folder besides the names given: a replacement leaves no temporary
// file behind, whether it worked or not.
std::vector<std::string> Strays(const TempDir& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> strays;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = PathUtf8(entry.path().filename());
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) strays.push_back(name);
  }
  return strays;
}

TEST(Files, ReadAllTakesTheWholeFileUpToACap) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, "abcdef");
  FileHandle file = FileHandle::OpenExisting(path);
  ASSERT_TRUE(file.IsOpen());
  FileContents all = file.ReadAll(6);
  EXPECT_EQ(all.status, FileContents::Status::Ok);
  EXPECT_EQ(all.bytes, Bytes("abcdef"));
  const FileContents capped = file.ReadAll(5);
  EXPECT_EQ(capped.status, FileContents::Status::TooLarge);
  EXPECT_TRUE(capped.bytes.empty());

  // A sparse giant is refused from its size alone, without a byte read or allocated.
  std::filesystem::resize_file(Utf8Path(path), uint64_t{3} << 30);
  EXPECT_EQ(file.ReadAll(16u << 20).status, FileContents::Status::TooLarge);
  EXPECT_EQ(FileHandle().ReadAll(100).status, FileContents::Status::Failed);
}

// How the file to be replaced is reached, and what must hold for the names around it.
struct ReplaceCase {
  const char* name;
  // Makes the file (holding `old`) and gives the path the program is handed.
  std::string (*make)(const TempDir& dir, const std::string& old);
};

const ReplaceCase kReplaceCases[] = {
    {"plain",
     [](const TempDir& dir, const std::string& old) {
       WriteFile(dir / "save.dat", old);
       return dir / "save.dat";
     }},
#ifndef _WIN32  // Windows: files_win_test.cpp, where the system makes links
    // The link stays a link, and the file it names gets the bytes.
    {"symbolic link",
     [](const TempDir& dir, const std::string& old) {
       std::filesystem::create_directory(dir / "real");
       WriteFile(dir / "real/save.dat", old);
       std::filesystem::create_symlink("real/save.dat", dir / "save.dat");
       return dir / "save.dat";
     }},
#endif
    // Both names keep naming one file, so it is rewritten in place.
    {"hard link",
     [](const TempDir& dir, const std::string& old) {
       WriteFile(dir / "other.dat", old);
       std::filesystem::create_hard_link(dir / "other.dat", dir / "save.dat");
       return dir / "save.dat";
     }},
};

// What each name in the folder must hold afterwards.
void ExpectFolder(const TempDir& dir, const char* caseName, const std::string& contents) {
  const std::string name(caseName);
  EXPECT_EQ(ReadFile(dir / "save.dat"), contents);
  if (name == "symbolic link") {
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "save.dat"));
    EXPECT_EQ(ReadFile(dir / "real/save.dat"), contents);
    EXPECT_TRUE(Strays(dir, {"save.dat", "real"}).empty());
    return;
  }
  if (name == "hard link") {
    EXPECT_EQ(ReadFile(dir / "other.dat"), contents);
    EXPECT_EQ(HardLinkCount(dir / "save.dat"), 2u);
    EXPECT_TRUE(Strays(dir, {"save.dat", "other.dat"}).empty());
    return;
  }
  EXPECT_TRUE(Strays(dir, {"save.dat"}).empty());
}

TEST(Files, ReplaceContentsWritesEverythingAndKeepsTheFileWhatItWas) {
  for (const ReplaceCase& c : kReplaceCases) {
    for (const std::string& contents : {std::string(10000, 'n'), std::string("short")}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(contents.size()) + " bytes");
      TempDir dir;
      const std::string path = c.make(dir, std::string(4096, 'o'));
#ifndef _WIN32
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
#endif
      FileHandle file = FileHandle::OpenExisting(path, true);
      ASSERT_TRUE(file.IsOpen());
      ASSERT_EQ(file.ReplaceContents(Bytes(contents)), ReplaceResult::Replaced);
      ExpectFolder(dir, c.name, contents);
#ifndef _WIN32
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
      // The handle goes on with the file as it now is.
      EXPECT_EQ(file.ReadAll(1 << 20).bytes, Bytes(contents));
    }
  }
}

// What another program wrote into the file after the editor read it stays: the replacement is
// refused until the editor has read the file again.
TEST(Files, AFileWrittenMeanwhileWhereItIsKeepsWhatWasWritten) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, "read by the editor");
  FileHandle file = FileHandle::OpenExisting(path, true);
  ASSERT_EQ(file.ReadAll(1 << 20).status, FileContents::Status::Ok);
  {
    FileHandle other = FileHandle::OpenExisting(path);
    ASSERT_TRUE(other.IsOpen());
    ASSERT_TRUE(WriteText(other, "THEIRS"));
  }
  EXPECT_EQ(file.ReplaceContents(Bytes("mine")), ReplaceResult::ChangedMeanwhile);
  EXPECT_EQ(ReadFile(path), "THEIRSy the editor");
  ASSERT_EQ(file.ReadAll(1 << 20).status, FileContents::Status::Ok);
  EXPECT_EQ(file.ReplaceContents(Bytes("mine")), ReplaceResult::Replaced);
  EXPECT_EQ(ReadFile(path), "mine");
  EXPECT_TRUE(Strays(dir, {"save.dat"}).empty());
}

// The old bytes are handed over to be kept just before they are replaced, and only then: a
// keeper that fails changes nothing, and a file changed since the read is kept by no one.
TEST(Files, TheOldBytesAreKeptJustBeforeTheyAreReplaced) {
  struct Case {
    const char* name;
    bool keeperSucceeds;
    bool writtenMeanwhile;
    ReplaceResult result;
    const char* keptBytes;  // nullptr: the keeper was never called
    const char* after;
  };
  const Case cases[] = {
      {"kept, then replaced", true, false, ReplaceResult::Replaced, "old save", "mine"},
      {"not kept, not replaced", false, false, ReplaceResult::NotKept, "old save", "old save"},
      {"changed meanwhile, not kept", true, true, ReplaceResult::ChangedMeanwhile, nullptr,
       "THEIRSve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "save.dat";
    WriteFile(path, "old save");
    FileHandle file = FileHandle::OpenExisting(path, true);
    ASSERT_EQ(file.ReadAll(1 << 20).status, FileContents::Status::Ok);
    if (c.writtenMeanwhile) {
      FileHandle other = FileHandle::OpenExisting(path);
      ASSERT_TRUE(WriteText(other, "THEIRS"));
    }
    std::optional<std::string> kept;
    const auto keeper = [&](std::span<const uint8_t> held) {
      kept.emplace(held.begin(), held.end());
      return c.keeperSucceeds;
    };
    EXPECT_EQ(file.ReplaceContents(Bytes("mine"), keeper), c.result);
    EXPECT_EQ(kept, c.keptBytes ? std::optional<std::string>(c.keptBytes) : std::nullopt);
    EXPECT_EQ(ReadFile(path), c.after);
    file.Close();
    EXPECT_TRUE(Strays(dir, {"save.dat"}).empty());
  }
}

#ifndef _WIN32
// Windows: files_limit_win_test.cpp, under a file-size limit set outside the program.
TEST(Files, AReplacementCutShortLeavesEveryOldByte) {
  const std::string old(4096, 'o');
  for (const ReplaceCase& c : kReplaceCases) {
    for (const bool folderWritable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (folderWritable ? "" : ", folder takes no new file"));
      TempDir dir;
      const std::string path = c.make(dir, old);
      FileHandle file = FileHandle::OpenExisting(path, true);
      ASSERT_TRUE(file.IsOpen());
      // Root writes into any folder; a folder without write bits still stops a non-root user.
      if (!folderWritable) {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0500), 0);
      }
      {
        const FileSizeLimit limit(6000);
        EXPECT_EQ(file.ReplaceContents(Bytes(std::string(10000, 'n'))), ReplaceResult::Failed);
      }
      ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
      ExpectFolder(dir, c.name, old);
    }
  }
}

// A folder that takes no new file leaves only the file itself to write: it is reserved, then
// rewritten, and still all or nothing. Root writes into any folder, so as root the check runs in
// a child process that has given up root.
TEST(Files, ReplacesInPlaceWhereTheFolderTakesNoNewFile) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, std::string(100, 'o'));
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  const auto replace = [&] {
    FileHandle file = FileHandle::OpenExisting(path, true);
    bool ok = file.ReplaceContents(Bytes(std::string(300, 'n'))) == ReplaceResult::Replaced;
    {
      const FileSizeLimit limit(200);
      ok = ok && file.ReplaceContents(Bytes(std::string(400, 'x'))) == ReplaceResult::Failed;
    }
    return ok && file.ReplaceContents(Bytes("tiny")) == ReplaceResult::Replaced &&
           ReadFile(path) == "tiny";
  };
  bool replaced = false;
  if (geteuid() != 0) {
    replaced = replace();
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool unprivileged = setgid(65534) == 0 && setuid(65534) == 0;
      _exit(unprivileged && replace() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    replaced = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(ReadFile(path), "tiny");
  EXPECT_TRUE(Strays(dir, {"save.dat"}).empty());
}

// Another program that put a different file at the path meanwhile keeps it.
TEST(Files, AFileSwappedInMeanwhileIsNotReplaced) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  WriteFile(path, "old");
  FileHandle file = FileHandle::OpenExisting(path, true);
  ASSERT_TRUE(file.IsOpen());
  WriteFile(dir / "theirs", "theirs");
  std::filesystem::rename(dir / "theirs", path);
  EXPECT_EQ(file.ReplaceContents(Bytes("mine")), ReplaceResult::ChangedMeanwhile);
  EXPECT_EQ(ReadFile(path), "theirs");
  EXPECT_TRUE(Strays(dir, {"save.dat"}).empty());
}
#endif

}  // namespace
