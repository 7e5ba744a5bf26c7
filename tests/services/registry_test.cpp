#include "services/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "../child_process.h"
#include "services/cp932.h"
#include "services/hex.h"
#include "support/temp_dir.h"

namespace {

constexpr char kEditorKey[] = "Software\\Pelmora\\Tolvane95 Edit";

class RegistryTest : public ::testing::Test {
 protected:
  std::string StorePath() const { return config_ / "tolvane95-edit/registry"; }
  std::string StoreFolder() const { return config_ / "tolvane95-edit"; }

  // A settings store in `configHome` and a Wine prefix at `prefix`.
  static Places PlacesFor(const std::string& configHome, const std::string& prefix) {
    Places places;
    places.settingsStore = configHome + "/tolvane95-edit/registry";
    places.winePrefix = prefix;
    return places;
  }

  TempDir config_;
  TempDir prefix_;
  const Places places_ = PlacesFor(config_.Path(), prefix_.Path());
};

long SetDword(RegistryKey& key, const AnsiString& name, uint32_t value) {
  return key.Set(name, kRegDword, &value, sizeof value);
}

long SetString(RegistryKey& key, const AnsiString& name, const AnsiString& text) {
  return key.Set(name, kRegSz, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

struct Read {
  long status;
  uint32_t type;
  std::string data;
};

Read QueryValue(const RegistryKey& key, const AnsiString& name) {
  std::vector<char> buffer(256);
  uint32_t size = static_cast<uint32_t>(buffer.size());
  uint32_t type = 0xDEAD;
  const long status = key.Query(name, &type, buffer.data(), size);
  return {status, type, status == kErrorSuccess ? std::string(buffer.data(), size) : ""};
}

TEST_F(RegistryTest, ValuesRoundTripWithNamesInAnyLetterCase) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            kErrorSuccess);
  const AnsiString folder =
      Sjis("C:\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\\xE8\xA1\xA8");  // C:\ゲーム\表
  ASSERT_EQ(SetDword(key, "SaveSlot", 10), kErrorSuccess);
  ASSERT_EQ(SetString(key, "LastFolder", folder), kErrorSuccess);
  ASSERT_EQ(key.Set("", kRegBinary, "\x00\xFF", 2), kErrorSuccess);  // the default value
  key.Close();

  RegistryKey again;
  ASSERT_EQ(RegistryKey::Open(places_, RegistryRoot::CurrentUser,
                              "SOFTWARE\\pelmora\\TOLVANE95 EDIT", kKeyRead, again),
            kErrorSuccess);
  const Read slot = QueryValue(again, "saveslot");
  EXPECT_EQ(slot.status, kErrorSuccess);
  EXPECT_EQ(slot.type, kRegDword);
  EXPECT_EQ(slot.data, std::string("\x0A\x00\x00\x00", 4));
  const Read last = QueryValue(again, "LASTFOLDER");
  EXPECT_EQ(last.type, kRegSz);
  EXPECT_EQ(last.data, folder + '\0');
  EXPECT_EQ(QueryValue(again, "").data, std::string("\x00\xFF", 2));
  EXPECT_EQ(QueryValue(again, "Missing").status, kErrorFileNotFound);
}

// Only ASCII letters fold; a trail byte that looks like a letter is part of its character.
TEST_F(RegistryTest, DoubleByteNamesAreNotFolded) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, "Software\\\x95\x5C",
                                kKeyAllAccess, key),
            kErrorSuccess);
  ASSERT_EQ(SetDword(key, "\x83\x41", 1), kErrorSuccess);  // ア
  EXPECT_EQ(QueryValue(key, "\x83\x61").status, kErrorFileNotFound);
  EXPECT_EQ(QueryValue(key, "\x83\x41").status, kErrorSuccess);
  RegistryKey parent;
  EXPECT_EQ(
      RegistryKey::Open(places_, RegistryRoot::CurrentUser, "Software\\\x95", kKeyRead, parent),
      kErrorFileNotFound);  // 表's trail byte 0x5C is not a separator
  EXPECT_EQ(RegistryKey::Open(places_, RegistryRoot::CurrentUser, "software", kKeyRead, parent),
            kErrorSuccess);
}

TEST_F(RegistryTest, QueryReportsSizesLikeRegQueryValueEx) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            kErrorSuccess);
  ASSERT_EQ(SetString(key, "Name", "Tolvane"), kErrorSuccess);  // 8 bytes with the NUL
  struct Case {
    uint32_t bufferSize;
    bool nullData;
    long status;
    bool copied;
  };
  const Case cases[] = {
      {0, false, kErrorMoreData, false}, {7, false, kErrorMoreData, false},
      {8, false, kErrorSuccess, true},   {64, false, kErrorSuccess, true},
      {0, true, kErrorSuccess, false},
  };
  for (const Case& c : cases) {
    std::string buffer(64, '\xCC');
    uint32_t size = c.bufferSize;
    uint32_t type = 0;
    EXPECT_EQ(key.Query("name", &type, c.nullData ? nullptr : buffer.data(), size), c.status);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(buffer.substr(0, 8), c.copied ? std::string("Tolvane", 8) : std::string(8, '\xCC'));
  }
  uint32_t size = 64;
  char buffer[64];
  EXPECT_EQ(key.Query("Name", nullptr, buffer, size), kErrorSuccess);  // type may be null
}

TEST_F(RegistryTest, KeysMustExistToOpen) {
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyRead, key),
            kErrorFileNotFound);
  EXPECT_FALSE(key.IsOpen());
  uint32_t size = 0;
  EXPECT_EQ(key.Query("x", nullptr, nullptr, size), kErrorInvalidHandle);
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            kErrorSuccess);
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, "Software\\Pelmora Extra",
                                kKeyAllAccess, key),
            kErrorSuccess);  // sorts between "Software\Pelmora" and the key below it
  EXPECT_EQ(
      RegistryKey::Open(places_, RegistryRoot::CurrentUser, "Software\\Pelmora", kKeyRead, key),
      kErrorSuccess);  // a parent exists once a key below it does
  EXPECT_EQ(RegistryKey::Open(places_, RegistryRoot::CurrentUser, "Software\\Pel", kKeyRead, key),
            kErrorFileNotFound);
}

TEST_F(RegistryTest, EachSetKeepsTheOtherKeysAndLeavesOneFile) {
  RegistryKey first;
  RegistryKey second;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, "A", kKeyAllAccess, first), 0);
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, "B", kKeyAllAccess, second), 0);
  for (uint32_t i = 0; i < 5; ++i) {
    ASSERT_EQ(SetDword(first, "One", i), kErrorSuccess);
    ASSERT_EQ(SetDword(second, "Two", i * 2), kErrorSuccess);
  }
  EXPECT_EQ(QueryValue(first, "One").data, std::string("\x04\x00\x00\x00", 4));
  EXPECT_EQ(QueryValue(second, "Two").data, std::string("\x08\x00\x00\x00", 4));

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(StoreFolder())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"registry"});  // no temp file left behind
  struct stat info {};
  ASSERT_EQ(stat(StoreFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::optional<RegistryHive> onDisk = ParseRegistryStore(ReadFile(StorePath()));
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->FindKey("a")->values.at("one").data, std::string("\x04\x00\x00\x00", 4));
}

TEST_F(RegistryTest, CorruptStoreReadsAsNoKeysAndIsReplacedOnWrite) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string cases[] = {
      "",
      allBytes,
      "TOLVANE95-EDIT REGISTRY 2\nkey A\n",
      "TOLVANE95-EDIT REGISTRY 1\nval X 4 0a000000\n",        // value before any key
      "TOLVANE95-EDIT REGISTRY 1\nkey A\nval X 4 0a00000\n",  // odd hex
      "TOLVANE95-EDIT REGISTRY 1\nkey A\nval X 99999999999 00\n",
      "TOLVANE95-EDIT REGISTRY 1\nkey A%4\n",
      "TOLVANE95-EDIT REGISTRY 1\nkey  A\n",
  };
  for (const std::string& text : cases) {
    std::filesystem::create_directories(StoreFolder());
    WriteFile(StorePath(), text);
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open(places_, RegistryRoot::CurrentUser, "A", kKeyRead, key),
              kErrorFileNotFound);
    EXPECT_EQ(ReadFile(StorePath() + ".unreadable"), text);  // kept whole, never overwritten
    ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, "A", kKeyAllAccess, key), 0);
    ASSERT_EQ(SetDword(key, "X", 7), kErrorSuccess);
    EXPECT_EQ(QueryValue(key, "X").data, std::string("\x07\x00\x00\x00", 4));
  }
}

// Only opening or creating a key moves a damaged store aside; a read or write through a key
// already open leaves what it finds alone, so a store is moved at most once in a run.
TEST_F(RegistryTest, ReadsAndWritesThroughAnOpenKeyNeverMoveTheStore) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            0);
  ASSERT_EQ(SetDword(key, "Kept", 1), kErrorSuccess);
  const std::string damaged = "TOLVANE95-EDIT REGISTRY 1\ngarbage\n";
  WriteFile(StorePath(), damaged);
  EXPECT_EQ(QueryValue(key, "Kept").status, kErrorFileNotFound);
  EXPECT_EQ(SetDword(key, "Kept", 2), kErrorAccessDenied);
  EXPECT_EQ(ReadFile(StorePath()), damaged);
  EXPECT_FALSE(std::filesystem::exists(StorePath() + ".unreadable"));
}

struct OlderCopyCase {
  const char* name;
  void (*makeStore)(const std::string& path);
  void (*makeOlderCopy)(const std::string& path);
  bool replaced;  // else both stay as they are and nothing is written
};
void PrintTo(const OlderCopyCase& c, std::ostream* os) { *os << c.name; }

class OlderCopyTest : public RegistryTest, public ::testing::WithParamInterface<OlderCopyCase> {};

// What is at `path`: its kind and, for a file, its bytes.
std::string Kind(const std::string& path) {
  const auto status = std::filesystem::symlink_status(path);
  if (std::filesystem::is_symlink(status)) {
    return "link to " + std::filesystem::read_symlink(path).string();
  }
  if (std::filesystem::is_directory(status)) {
    return "folder of " + std::to_string(std::distance(std::filesystem::directory_iterator(path),
                                                       std::filesystem::directory_iterator()));
  }
  if (std::filesystem::is_regular_file(status)) return "file " + ReadFile(path);
  return std::filesystem::exists(status) ? "other" : "nothing";
}

TEST_P(OlderCopyTest, OnlyTheNewestUnreadableStoreIsKept) {
  const OlderCopyCase& c = GetParam();
  const std::string aside = StorePath() + ".unreadable";
  std::filesystem::create_directories(StoreFolder());
  c.makeStore(StorePath());
  c.makeOlderCopy(aside);
  const std::string storeBefore = Kind(StorePath());
  const std::string asideBefore = Kind(aside);

  ::testing::internal::CaptureStderr();
  RegistryKey key;
  const long created =
      RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key);
  const std::string err = ::testing::internal::GetCapturedStderr();

  if (c.replaced) {
    EXPECT_EQ(created, kErrorSuccess);
    EXPECT_EQ(Kind(aside), storeBefore);
    EXPECT_TRUE(ParseRegistryStore(ReadFile(StorePath())));
    EXPECT_NE(err.find("could not be read; moved aside to " + aside + "\n"), std::string::npos);
  } else {
    EXPECT_EQ(created, kErrorAccessDenied);
    EXPECT_EQ(Kind(StorePath()), storeBefore);
    EXPECT_EQ(Kind(aside), asideBefore);
    EXPECT_NE(err.find("could not be read, nor moved aside"), std::string::npos) << err;
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

void MakeDamagedFile(const std::string& path) { WriteFile(path, "damaged"); }
void MakeOtherFile(const std::string& path) { WriteFile(path, "older"); }
void MakeFolder(const std::string& path) { std::filesystem::create_directory(path); }
void MakeFolderWithAFile(const std::string& path) {
  std::filesystem::create_directory(path);
  WriteFile(path + "/inside", "kept");
}
void MakeLinkLoop(const std::string& path) { std::filesystem::create_symlink(path, path); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OlderCopyTest,
    ::testing::Values(OlderCopyCase{"FileOverFile", MakeDamagedFile, MakeOtherFile, true},
                      OlderCopyCase{"FolderOverFile", MakeFolderWithAFile, MakeOtherFile, true},
                      OlderCopyCase{"FileOverEmptyFolder", MakeDamagedFile, MakeFolder, true},
                      OlderCopyCase{"LinkLoopOverFile", MakeLinkLoop, MakeOtherFile, true},
                      // A folder with files in it is not deleted to make room.
                      OlderCopyCase{"FileOverFolderWithFiles", MakeDamagedFile, MakeFolderWithAFile,
                                    false},
                      OlderCopyCase{"FolderOverFolderWithFiles", MakeFolderWithAFile,
                                    MakeFolderWithAFile, false}),
    [](const ::testing::TestParamInfo<OlderCopyCase>& param) { return param.param.name; });

// An allocation that fails while a store is read is an error code like any other: never an
// exception, never a reason to move the store aside or write it.
TEST_F(RegistryTest, NoMemoryIsAnErrorNeverAnException) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs no limit";
  std::filesystem::create_directories(StoreFolder());
  std::string store = "TOLVANE95-EDIT REGISTRY 1\nkey A\nval Big 3 ";
  store += std::string(((15 << 20) - store.size()) & ~size_t{1}, 'a') + "\n";
  ASSERT_TRUE(ParseRegistryStore(store));
  WriteFile(StorePath(), store);
  std::string systemReg = "WINE REGISTRY Version 2\n[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1\n";
  systemReg += "\"Big\"=hex:";
  for (int i = 0; i < 1000000; ++i) systemReg += i % 16 == 15 ? "ab,\\\n  " : "ab,";
  systemReg += "\n\"Path\"=\"C:\\\\Games\"\n";
  WriteFile(prefix_ / "system.reg", systemReg);

  const auto openUnderALimit = [&] {
    if (!LimitMemoryTo(64 << 10)) return false;
    RegistryKey key;
    const long opened = RegistryKey::Open(places_, RegistryRoot::CurrentUser, "A", kKeyRead, key);
    const long created =
        RegistryKey::Create(places_, RegistryRoot::CurrentUser, "A", kKeyAllAccess, key);
    const long machine = RegistryKey::Open(places_, RegistryRoot::LocalMachine,
                                           "Software\\Varnhold\\Tolvane\\1.0", kKeyRead, key);
    LiftMemoryLimit();
    std::fprintf(stderr, "open %ld, create %ld, machine %ld\n", opened, created, machine);
    return opened == kErrorNotEnoughMemory && created == kErrorNotEnoughMemory &&
           machine == kErrorNotEnoughMemory;
  };
  // A fresh run of the test program repeats the test up to here: no memory freed by earlier
  // tests lies in its heap to widen the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(openUnderALimit() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(StorePath()), store);
  EXPECT_FALSE(std::filesystem::exists(StorePath() + ".unreadable"));
}

TEST(RegistryStore, FormatAndParseRoundTripOddNamesAndBytes) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  RegistryHive hive;
  hive.SetValue("Software\\With Space\\100%\\@home", "", kRegSz, "x");
  hive.SetValue("Software\\\x95\x5C", "a b%c@d\n", 0x12345678, allBytes);
  hive.SetValue("Software\\\x95\x5C", "Empty", kRegBinary, "");
  hive.AddKey("Software\\Lonely");
  const std::string text = FormatRegistryStore(hive);
  for (const char c : text) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "not plain ASCII: " << int{c};
  }
  const std::optional<RegistryHive> parsed = ParseRegistryStore(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(FormatRegistryStore(*parsed), text);
  const RegistryHiveKey* odd = parsed->FindKey("software\\\x95\x5C");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->values.at("a b%c@d\n").data, allBytes);
  EXPECT_EQ(odd->values.at("a b%c@d\n").type, 0x12345678u);
  EXPECT_EQ(odd->values.at("empty").data, "");
  EXPECT_TRUE(parsed->HasKey("Software\\Lonely"));
  EXPECT_EQ(parsed->FindKey("SOFTWARE\\WITH SPACE\\100%\\@HOME")->values.at("").data, "x");
}

// Every truncation and many single-byte damages of a valid store: never a crash (run under the
// sanitizers in CI). A damaged store is refused as a whole, or reads as the sample where the
// damage cannot matter (the comment), and whatever it reads as is a store of its own: written
// back, it reads the same again.
TEST(RegistryStore, DamagedTextIsRefusedOrReadAsItSays) {
  RegistryHive hive;
  hive.SetValue("Software\\Pelmora", "Name", kRegSz, std::string("\x83\x41\x00", 3));
  hive.SetValue("Software\\Pelmora", "", kRegDword, std::string(4, '\x01'));
  const std::string text = FormatRegistryStore(hive);
  const std::optional<RegistryHive> reference = ParseRegistryStore(text);
  ASSERT_TRUE(reference);
  ASSERT_EQ(FormatRegistryStore(*reference), text);
  const RegistryHiveKey* key = reference->FindKey("software\\pelmora");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->values.at("name").data, std::string("\x83\x41\x00", 3));
  EXPECT_EQ(key->values.at("").type, kRegDword);

  const auto expectStable = [](const std::optional<RegistryHive>& parsed) {
    if (!parsed) return;
    const std::string again = FormatRegistryStore(*parsed);
    const std::optional<RegistryHive> reread = ParseRegistryStore(again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(FormatRegistryStore(*reread), again);
  };
  // Whole lines cut off the end leave a part of the sample: its keys and values, unchanged.
  const auto expectPartOfTheSample = [&](const std::optional<RegistryHive>& parsed) {
    ASSERT_TRUE(parsed);
    for (const auto& [path, partKey] : parsed->keys) {
      ASSERT_TRUE(reference->keys.contains(path)) << path;
      const RegistryHiveKey& whole = reference->keys.at(path);
      EXPECT_EQ(partKey.path, whole.path);
      for (const auto& [name, value] : partKey.values) {
        ASSERT_TRUE(whole.values.contains(name)) << name;
        EXPECT_EQ(value.name, whole.values.at(name).name);
        EXPECT_EQ(value.type, whole.values.at(name).type);
        EXPECT_EQ(value.data, whole.values.at(name).data);
      }
    }
  };

  const size_t headerEnd = text.find('\n');
  for (size_t length = 0; length < text.size(); ++length) {
    SCOPED_TRACE(length);
    const std::optional<RegistryHive> parsed = ParseRegistryStore(text.substr(0, length));
    if (length < headerEnd) {
      EXPECT_FALSE(parsed);
    } else if (length > headerEnd && text[length - 1] == '\n') {
      expectPartOfTheSample(parsed);
    }
    expectStable(parsed);
  }

  const size_t commentStart = text.find("\n#") + 2;  // after the '#'
  const size_t commentEnd = text.find('\n', commentStart);
  for (size_t i = 0; i < text.size(); ++i) {
    for (const char replacement : {'\0', '\n', ' ', '%', '@', '\xFF', 'g'}) {
      if (text[i] == replacement) continue;
      std::string damaged = text;
      damaged[i] = replacement;
      SCOPED_TRACE(::testing::PrintToString(damaged));
      const std::optional<RegistryHive> parsed = ParseRegistryStore(damaged);
      if (i >= commentStart && i < commentEnd && replacement != '\n') {
        ASSERT_TRUE(parsed);
        EXPECT_EQ(FormatRegistryStore(*parsed), text);
      } else if (replacement == '\0' || replacement == ' ' || replacement == '\xFF') {
        // Bytes no token holds, and a space that splits one: never read as something else.
        EXPECT_FALSE(parsed);
      }
      expectStable(parsed);
    }
  }
}

TEST_F(RegistryTest, UnwritableStoreGivesAccessDenied) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            0);
  ASSERT_EQ(SetDword(key, "Kept", 1), kErrorSuccess);

  // A regular file where the folder belongs: nothing can be written, even by root.
  std::filesystem::rename(StoreFolder(), config_ / "moved");
  WriteFile(StoreFolder(), "not a folder");
  EXPECT_EQ(SetDword(key, "Kept", 2), kErrorAccessDenied);
  RegistryKey other;
  EXPECT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, "Other", kKeyAllAccess, other),
            kErrorAccessDenied);
  EXPECT_FALSE(other.IsOpen());
  std::filesystem::remove(StoreFolder());

  // A store that is there but cannot be read must not be replaced by one without its keys.
  std::filesystem::create_directories(StorePath());
  EXPECT_EQ(SetDword(key, "Kept", 3), kErrorAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(StorePath()));
  std::filesystem::remove(StorePath());

  EXPECT_EQ(RegistryKey::Create(PlacesFor("/dev/null", prefix_.Path()), RegistryRoot::CurrentUser,
                                "Other", kKeyAllAccess, other),
            kErrorAccessDenied);
}

// On a fresh account not even the config folder exists yet; every missing folder is made.
TEST_F(RegistryTest, MissingConfigFoldersAreAllMadePrivate) {
  const std::string configHome = config_ / "new/home/.config";
  const Places places = PlacesFor(configHome, prefix_.Path());
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            kErrorSuccess);
  ASSERT_EQ(SetDword(key, "SaveSlot", 3), kErrorSuccess);
  key.Close();

  RegistryKey again;
  ASSERT_EQ(RegistryKey::Open(places, RegistryRoot::CurrentUser, kEditorKey, kKeyRead, again),
            kErrorSuccess);
  EXPECT_EQ(QueryValue(again, "SaveSlot").data, std::string("\x03\x00\x00\x00", 4));
  for (const std::string& folder :
       {config_ / "new", config_ / "new/home", configHome, configHome + "/tolvane95-edit"}) {
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  struct stat info {};
  ASSERT_EQ(stat((configHome + "/tolvane95-edit/registry").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A store that is a link (as dotfile managers leave it) stays a link; the file it names changes.
TEST_F(RegistryTest, LinkedStoreKeepsItsLinkAndUpdatesTheTarget) {
  for (const bool relative : {false, true}) {
    SCOPED_TRACE(relative);
    TempDir dotfiles;
    const std::string target = dotfiles / "registry";
    std::filesystem::create_directories(StoreFolder());
    std::filesystem::remove(StorePath());
    {
      RegistryHive hive;
      hive.SetValue(kEditorKey, "Kept", kRegDword, std::string("\x01\x00\x00\x00", 4));
      WriteFile(target, FormatRegistryStore(hive));
    }
    const std::filesystem::path link =
        relative ? std::filesystem::relative(target, StoreFolder()) : std::filesystem::path(target);
    std::filesystem::create_symlink(link, StorePath());

    RegistryKey key;
    ASSERT_EQ(RegistryKey::Open(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
              kErrorSuccess);
    ASSERT_EQ(SetDword(key, "SaveSlot", 9), kErrorSuccess);

    ASSERT_TRUE(std::filesystem::is_symlink(StorePath()));
    EXPECT_EQ(std::filesystem::read_symlink(StorePath()), link);
    const std::optional<RegistryHive> onDisk = ParseRegistryStore(ReadFile(target));
    ASSERT_TRUE(onDisk);
    const RegistryHiveKey* stored = onDisk->FindKey(kEditorKey);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->values.at("saveslot").data, std::string("\x09\x00\x00\x00", 4));
    EXPECT_EQ(stored->values.at("kept").data, std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(QueryValue(key, "SaveSlot").data, std::string("\x09\x00\x00\x00", 4));
    // The temp file went beside the target and is gone; nothing was left by the link either.
    for (const std::string& folder : {dotfiles.Path().string(), StoreFolder()}) {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(names, std::vector<std::string>{"registry"}) << folder;
    }
  }
}

TEST_F(RegistryTest, ReadOnlyAccessCannotSet) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(places_, RegistryRoot::CurrentUser, kEditorKey, kKeyRead, key), 0);
  EXPECT_EQ(SetDword(key, "X", 1), kErrorAccessDenied);
}

constexpr char kSystemReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n"
    "#time=1da2b3c4d5e6f70\n"
    "\"InstallDir\"=\"C:\\\\Games\\\\\\x30c8\\x30eb\"\n"
    "\"Version\"=dword:0000005f\n";

TEST_F(RegistryTest, LocalMachineReadsTheWinePrefixAndNeverWrites) {
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(places_, RegistryRoot::LocalMachine,
                              "Software\\Varnhold\\Tolvane\\1.0", kKeyRead, key),
            kErrorFileNotFound);  // no system.reg yet
  WriteFile(prefix_ / "system.reg", kSystemReg);
  ASSERT_EQ(RegistryKey::Open(places_, RegistryRoot::LocalMachine,
                              "software\\VARNHOLD\\tolvane\\1.0", kKeyAllAccess, key),
            kErrorSuccess);
  const Read dir = QueryValue(key, "installdir");
  EXPECT_EQ(dir.type, kRegSz);
  EXPECT_EQ(dir.data, "C:\\Games\\\x83\x67\x83\x8B" + std::string(1, '\0'));  // トル
  EXPECT_EQ(QueryValue(key, "Version").data, std::string("\x5F\x00\x00\x00", 4));
  EXPECT_EQ(SetDword(key, "Version", 1), kErrorAccessDenied);
  RegistryKey created;
  EXPECT_EQ(RegistryKey::Create(places_, RegistryRoot::LocalMachine,
                                "Software\\Varnhold\\Tolvane\\1.0", kKeyAllAccess, created),
            kErrorAccessDenied);
  EXPECT_EQ(ReadFile(prefix_ / "system.reg"), kSystemReg);
  EXPECT_FALSE(std::filesystem::exists(StorePath()));

  WriteFile(prefix_ / "system.reg", std::string("REGEDIT4\n") + (kSystemReg + 24));
  EXPECT_EQ(
      RegistryKey::Open(places_, RegistryRoot::LocalMachine, "Software\\Varnhold", kKeyRead, key),
      kErrorFileNotFound);
}

// In a 64-bit prefix the 32-bit game's installer wrote below Wow6432Node.
TEST_F(RegistryTest, LocalMachineSeesWhatA32BitProgramSeesInA64BitPrefix) {
  WriteFile(
      prefix_ / "system.reg",
      "WINE REGISTRY Version 2\n#arch=win64\n\n"
      "[Software\\\\Wow6432Node\\\\Varnhold\\\\Tolvane\\\\1.0] 1\n\"Version\"=dword:00000002\n"
      "[Software\\\\Other] 1\n\"A\"=dword:00000001\n");
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(places_, RegistryRoot::LocalMachine,
                              "Software\\Varnhold\\Tolvane\\1.0", kKeyRead, key),
            kErrorSuccess);
  EXPECT_EQ(QueryValue(key, "Version").data, std::string("\x02\x00\x00\x00", 4));
  ASSERT_EQ(
      RegistryKey::Open(places_, RegistryRoot::LocalMachine, "Software\\Other", kKeyRead, key),
      kErrorSuccess);  // keys only outside the redirected view are still found
}

}  // namespace

namespace {

TEST(Hex, BytesRoundTripAndBrokenTextIsRefused) {
  const std::string bytes("\x83\x86\x00\xff", 4);
  EXPECT_EQ(ToHex(bytes), "838600ff");
  EXPECT_EQ(FromHex("838600FF"), bytes);
  EXPECT_EQ(ToHex(""), "");
  EXPECT_EQ(FromHex(""), "");
  for (const char* broken : {"8", "83g6", "0x", " 83"})
    EXPECT_EQ(FromHex(broken), std::nullopt) << broken;
}

}  // namespace
