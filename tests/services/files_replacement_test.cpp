// What the all-or-nothing replacement keeps of a file on Linux besides its bytes (owner, group,
// mode, access list, extended attributes), where it must write in place instead, and that no
// update another writer made meanwhile is lost.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "services/files.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A command's standard output, or nullopt when it failed.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (const size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  return pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// How everyone else sees the file: owner, group, mode, access list, extended attributes.
struct Looks {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string acl;
  std::string attributes;
  bool operator==(const Looks&) const = default;
};

void PrintTo(const Looks& looks, std::ostream* os) {
  *os << looks.owner << ":" << looks.group << " " << std::oct << looks.mode << std::dec << "\n"
      << looks.acl << looks.attributes;
}

Looks LooksOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  // Without the name line, which getfacl and getfattr print first.
  return {info.st_uid, info.st_gid, info.st_mode & 07777,
          Output("getfacl --omit-header --numeric " + Quoted(path)).value_or("?"),
          Output("getfattr --absolute-names --dump --match=- " + Quoted(path) + " | tail -n +2")
              .value_or("?")};
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_ino;
}

bool Replace(const std::string& path, const std::string& contents) {
  FileHandle file = FileHandle::OpenExisting(path, true);
  return file.IsOpen() && file.ReadAll(1 << 20).status == FileContents::Status::Ok &&
         file.ReplaceContents(Bytes(contents)) == ReplaceResult::Replaced &&
         ReadFile(path) == contents;
}

// Access lists and user.* attributes need a file system that has them (and the acl and attr
// tools, which scripts/setup.sh installs).
bool TakesAclsAndAttributes(const std::string& path) {
  return Output("setfacl -m u:65534:r " + Quoted(path)).has_value() &&
         Output("setfattr -n user.probe -v 1 " + Quoted(path)).has_value() &&
         Output("setfacl -b " + Quoted(path) + " && setfattr -x user.probe " + Quoted(path))
             .has_value();
}

// A save readable by one other user through its access list must not become readable by its
// group instead, and an attribute a tool set on it must not vanish: the new file is made to look
// exactly as the old one did before it takes its place.
TEST(FilesReplacement, KeepsOwnerGroupModeAccessListAndAttributes) {
  TempDir dir;
  const std::string path = dir / "Flag01";
  WriteFile(path, "old");
  if (!TakesAclsAndAttributes(path)) GTEST_SKIP() << "no access lists or user attributes here";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(Output("setfacl -m u:65534:r " + Quoted(path)));
  ASSERT_TRUE(Output("setfattr -n user.origin -v 'the game' " + Quoted(path)));
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  const Looks before = LooksOf(path);
  ASSERT_NE(before.acl.find("user:65534:r--"), std::string::npos) << before.acl;
  ASSERT_NE(before.attributes.find("user.origin"), std::string::npos) << before.attributes;
  const ino_t inode = InodeOf(path);

  ASSERT_TRUE(Replace(path, "new"));
  EXPECT_EQ(LooksOf(path), before);
  EXPECT_NE(InodeOf(path), inode);  // a new file took its place, looking the same
}

// A folder whose default access list a new file inherits: the replacement of a file without an
// access list must not come out with one.
TEST(FilesReplacement, TakesNothingFromTheFolderTheFileDidNotHave) {
  TempDir dir;
  const std::string path = dir / "Flag01";
  WriteFile(path, "old");
  if (!TakesAclsAndAttributes(path)) GTEST_SKIP() << "no access lists or user attributes here";
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(Output("setfacl -d -m u:65534:rw " + Quoted(dir.Path())));
  const Looks before = LooksOf(path);
  ASSERT_EQ(before.acl.find("user:65534"), std::string::npos) << before.acl;

  ASSERT_TRUE(Replace(path, "new"));
  EXPECT_EQ(LooksOf(path), before);
}

// A setgid folder gives every new file the folder's group. The save keeps its own, whoever
// replaces it: root, or its owner, who belongs to both groups.
TEST(FilesReplacement, ASetgidFolderDoesNotChangeTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set the folder's group and a child's groups";
  constexpr gid_t kFolderGroup = 100, kFileGroup = 65534;
  constexpr uid_t kOwner = 65534;
  for (const bool asOwner : {false, true}) {
    SCOPED_TRACE(asOwner ? "by its owner, a member of both groups" : "by root");
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0711), 0);  // the owner reaches the folder below
    const std::string folder = dir / "saves";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 0, kFolderGroup), 0);
    ASSERT_EQ(chmod(folder.c_str(), 02777), 0);
    const std::string path = folder + "/Flag01";
    WriteFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), asOwner ? kOwner : 0, asOwner ? kFileGroup : 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const Looks before = LooksOf(path);

    const int code = RunInChild([&] {
      if (asOwner) {
        const gid_t groups[] = {kFileGroup, kFolderGroup};
        if (setgroups(2, groups) != 0 || setgid(kFileGroup) != 0 || setuid(kOwner) != 0) {
          return false;
        }
      }
      return Replace(path, "new");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(LooksOf(path), before);
  }
}

// A save that is a mount point of its own (a single file bound into a container or sandbox)
// cannot be renamed over; it is written in place instead, all or nothing as ever.
TEST(FilesReplacement, ABindMountedFileIsWrittenInPlace) {
  TempDir dir;
  const std::string source = dir / "outside";
  const std::string path = dir / "Flag01";
  WriteFile(source, "old");
  WriteFile(path, "covered");
  const int code = RunInChild([&] {
    // A mount namespace of its own, so that nothing outside the child sees the mount.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      _exit(77);
    }
    return Replace(path, "new contents");
  });
  if (code == 77) GTEST_SKIP() << "no private mount namespace here (needs root)";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(source), "new contents");
  EXPECT_EQ(ReadFile(path), "covered");  // outside the child the mount is gone
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Flag01", "outside"}));
}

// Another program (the game, a second editor) that wrote the file where it is, after the
// command read it, keeps what it wrote; the command says so instead of writing over it. For a
// plain file and for one with further names, which is rewritten in place.
TEST(FilesReplacement, AFileWrittenMeanwhileIsNotWrittenOver) {
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "hard-linked" : "plain");
    TempDir dir;
    const std::string path = dir / "Flag01";
    WriteFile(path, "read by the editor");
    if (hardLinked) std::filesystem::create_hard_link(path, dir / "other");
    FileHandle file = FileHandle::OpenExisting(path, true);
    ASSERT_EQ(file.ReadAll(1 << 20).status, FileContents::Status::Ok);

    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "THEIRS", 6, 0), 6);
    close(fd);

    EXPECT_EQ(file.ReplaceContents(Bytes("mine")), ReplaceResult::ChangedMeanwhile);
    EXPECT_EQ(ReadFile(path), "THEIRSy the editor");
    // Once it has read the file as it now is, the editor may write it.
    ASSERT_EQ(file.ReadAll(1 << 20).status, FileContents::Status::Ok);
    EXPECT_EQ(file.ReplaceContents(Bytes("mine")), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFile(path), "mine");
    if (hardLinked) {
      EXPECT_EQ(ReadFile(dir / "other"), "mine");
    }
  }
}

}  // namespace
