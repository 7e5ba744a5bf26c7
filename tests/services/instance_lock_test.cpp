#include "services/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

constexpr char kName[] = "Tolvane95EditMutex";

// The lock's places: the runtime folder first, a private folder in the temp folder otherwise.
Places LockPlaces(const std::string& runtime, const std::string& temp) {
  Places places;
  places.runtimeFolder = runtime;
  places.tempFolder = temp;
  return places;
}

// Runs AcquireInstanceLock in a child process, so the test process itself never holds a lock.
bool AcquireInChild(const std::string& name, const Places& places) {
  const pid_t pid = fork();
  if (pid == 0) _exit(AcquireInstanceLock(name, places) ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child that takes the lock, reports the result through a pipe and waits to be killed.
class Holder {
 public:
  Holder(const std::string& name, const Places& places) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const char acquired = AcquireInstanceLock(name, places) ? '1' : '0';
      (void)!write(fds[1], &acquired, 1);
      for (;;) pause();
    }
    close(fds[1]);
    char result = '0';
    acquired_ = read(fds[0], &result, 1) == 1 && result == '1';
    close(fds[0]);
  }
  ~Holder() { Kill(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool Acquired() const { return acquired_; }
  // However the holder ends, the kernel drops its lock: SIGKILL leaves it no chance to clean up.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool acquired_ = false;
};

TEST(InstanceLock, SecondInstanceIsRefusedUntilTheFirstEnds) {
  TempDir runtime;
  TempDir temp;
  const Places places = LockPlaces(runtime.Path(), temp.Path());
  Holder first(kName, places);
  ASSERT_TRUE(first.Acquired());
  EXPECT_TRUE(std::filesystem::exists(runtime / (std::string(kName) + ".lock")));
  EXPECT_FALSE(AcquireInChild(kName, places));
  EXPECT_TRUE(AcquireInChild("AnotherName", places));
  first.Kill();
  EXPECT_TRUE(AcquireInChild(kName, places));
}

TEST(InstanceLock, FallsBackToAPrivateFolderInTheTempFolder) {
  TempDir temp;
  const Places places = LockPlaces("", temp.Path());  // no runtime folder
  const std::string folder = temp / ("tolvane95-edit-" + std::to_string(getuid()));
  Holder first(kName, places);
  ASSERT_TRUE(first.Acquired());
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(folder + "/" + kName + ".lock"));
  EXPECT_FALSE(AcquireInChild(kName, places));
}

// A runtime folder the lock cannot be taken in must not leave two editors running at once.
TEST(InstanceLock, UnusableRuntimeFolderFallsBackToTheTempFolder) {
  enum class Kind { Missing, RegularFile, WorldWritable, OtherOwner, ReadOnly, LockIsAFolder };
  for (const Kind kind : {Kind::Missing, Kind::RegularFile, Kind::WorldWritable, Kind::OtherOwner,
                          Kind::ReadOnly, Kind::LockIsAFolder}) {
    SCOPED_TRACE(static_cast<int>(kind));
    if (kind == Kind::OtherOwner && getuid() != 0) continue;  // only root can give it away
    if (kind == Kind::ReadOnly && getuid() == 0) continue;    // root writes anywhere
    TempDir temp;
    TempDir home;
    std::string runtime = home / "runtime";
    switch (kind) {
      case Kind::Missing:
        runtime = "/nonexistent";
        ASSERT_FALSE(std::filesystem::exists(runtime));
        break;
      case Kind::RegularFile:
        WriteFile(runtime, "not a folder");
        break;
      case Kind::WorldWritable:
      case Kind::OtherOwner:
      case Kind::ReadOnly:
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(kind == Kind::OtherOwner
                      ? chown(runtime.c_str(), 4321, 4321)
                      : chmod(runtime.c_str(), kind == Kind::ReadOnly ? 0500 : 0777),
                  0);
        break;
      case Kind::LockIsAFolder:
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((runtime + "/" + kName + ".lock").c_str(), 0700), 0);
        break;
    }
    const Places places = LockPlaces(runtime, temp.Path());
    const std::string folder = temp / ("tolvane95-edit-" + std::to_string(getuid()));

    Holder first(kName, places);
    ASSERT_TRUE(first.Acquired());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + kName + ".lock"));
    EXPECT_FALSE(AcquireInChild(kName, places));
    EXPECT_TRUE(AcquireInChild("AnotherName", places));
    if (kind == Kind::WorldWritable || kind == Kind::OtherOwner) {
      EXPECT_TRUE(std::filesystem::is_empty(runtime));  // nothing planted where others can reach
    }
    first.Kill();
    EXPECT_TRUE(AcquireInChild(kName, places));
  }
}

// A folder someone else could control is not used; the program then runs without the lock.
TEST(InstanceLock, UnsafeFallbackFolderMeansNoLock) {
  enum class Kind { Symlink, OtherOwner, GroupWritable };
  for (const Kind kind : {Kind::Symlink, Kind::OtherOwner, Kind::GroupWritable}) {
    TempDir temp;
    const Places places = LockPlaces("", temp.Path());
    const std::string folder = temp / ("tolvane95-edit-" + std::to_string(getuid()));
    const std::string elsewhere = temp / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0700), 0);
    if (kind == Kind::Symlink) {
      std::filesystem::create_directory_symlink(elsewhere, folder);
    } else {
      if (kind == Kind::OtherOwner && getuid() != 0) continue;  // only root can give it away
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      const int changed = kind == Kind::GroupWritable ? chmod(folder.c_str(), 0770)
                                                      : chown(folder.c_str(), 4321, 4321);
      ASSERT_EQ(changed, 0);
    }
    Holder first(kName, places);
    EXPECT_TRUE(first.Acquired());
    EXPECT_TRUE(AcquireInChild(kName, places)) << static_cast<int>(kind);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + kName + ".lock"));
  }
}

}  // namespace
