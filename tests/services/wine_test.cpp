#include "services/wine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "services/places.h"
#include "support/temp_dir.h"

namespace {

const std::string kHeader = "WINE REGISTRY Version 2\n";
const std::string kKey = "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n";

struct ValueCase {
  std::string line;  // as Wine writes it, value name "V"
  uint32_t type;
  std::string data;  // what RegQueryValueExA would hand out
};

TEST(WineRegistry, ParsesEveryValueFormWineWrites) {
  const std::string nul(1, '\0');
  const ValueCase cases[] = {
      {"\"V\"=\"C:\\\\Games\\\\Tolvane\"", kRegSz, "C:\\Games\\Tolvane" + nul},
      {"\"V\"=\"say \\\"hi\\\"\\n\\t\\101\\x41!\"", kRegSz, "say \"hi\"\n\tAA!" + nul},
      {"\"V\"=\"\\x30bb\\x30fc\\x30d6\"", kRegSz, "\x83\x5A\x81\x5B\x83\x75" + nul},  // セーブ
      {"\"V\"=\"\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\"", kRegSz, "\x83\x5A\x81\x5B\x83\x75" + nul},
      {"\"V\"=\"caf\\xe9 \\xd83d\\xde00\"", kRegSz, "caf? ?" + nul},  // no code page 932 form
      {"\"V\"=\"\\x5c\\x005c\"", kRegSz, "\\\\" + nul},  // \x takes at most four digits
      {"\"V\"=\"\\0010\"", kRegSz,
       "\x01"
       "0" +
           nul},  // octal takes at most three
      {"\"V\"=str:\"plain\"", kRegSz, "plain" + nul},
      {"\"V\"=str(2):\"%WINDIR%\\\\x\"", kRegExpandSz, "%WINDIR%\\x" + nul},
      {"\"V\"=str(7):\"a\\0b\\0\"", kRegMultiSz, "a" + nul + "b" + nul + nul},
      {"\"V\"=dword:0000000a", kRegDword, std::string("\x0A\x00\x00\x00", 4)},
      {"\"V\"=dword:FFFFFFFF", kRegDword, "\xFF\xFF\xFF\xFF"},
      {"\"V\"=hex:01,02,ff", kRegBinary, "\x01\x02\xFF"},
      {"\"V\"=hex:01,02,\\\n  03,04,\\\n  05", kRegBinary, "\x01\x02\x03\x04\x05"},
      {"\"V\"=hex:", kRegBinary, ""},
      {"\"V\"=hex(100):aa", 0x100, "\xAA"},
      {"\"V\"=hex(2):25,00,41,00,bf,30,00,00", kRegExpandSz, "%A\x83\x5E" + nul},  // UTF-16LE タ
  };
  for (const ValueCase& c : cases) {
    const std::optional<WineHive> parsed = ParseWineRegistry(kHeader + kKey + c.line + "\n");
    ASSERT_TRUE(parsed) << c.line;
    const RegistryHiveKey* key = parsed->hive.FindKey("Software\\Varnhold\\Tolvane\\1.0");
    ASSERT_NE(key, nullptr) << c.line;
    const auto value = key->values.find("v");
    ASSERT_NE(value, key->values.end()) << c.line;
    EXPECT_EQ(value->second.type, c.type) << c.line;
    EXPECT_EQ(value->second.data, c.data) << c.line;
  }
}

TEST(WineRegistry, ReadsASmallSystemReg) {
  const std::string text = kHeader +
                           ";; All keys relative to \\\\Machine\n"
                           "\n"
                           "#arch=win32\n"
                           "\n"
                           "[Software\\\\Varnhold] 1699999999\n"
                           "#time=1da2b3c4d5e6f70\n"
                           "\n"
                           "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n"
                           "#time=1da2b3c4d5e6f71\n"
                           "@=\"default\"\n"
                           "\"InstallDir\"=\"C:\\\\Games\\\\Tolvane\"\r\n"
                           "  \"Version\" = dword:00000005\n"
                           "\n"
                           "[Software\\\\A\\]B] 1\n"
                           "\"x\"=dword:00000001\n";
  const std::optional<WineHive> parsed = ParseWineRegistry(text);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->win64);
  const RegistryHiveKey* key = parsed->hive.FindKey("SOFTWARE\\varnhold\\TOLVANE\\1.0");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->path, "Software\\Varnhold\\Tolvane\\1.0");
  EXPECT_EQ(key->values.size(), 3u);
  EXPECT_EQ(key->values.at("").data, std::string("default", 8));
  EXPECT_EQ(key->values.at("installdir").name, "InstallDir");
  EXPECT_EQ(key->values.at("version").data, std::string("\x05\x00\x00\x00", 4));
  EXPECT_TRUE(parsed->hive.FindKey("Software\\A]B"));
  EXPECT_TRUE(parsed->hive.HasKey("software"));
}

TEST(WineRegistry, RefusesFilesThatAreNotWineRegistries) {
  for (const std::string text :
       {"", "\n", "WINE REGISTRY Version 1\n", "REGEDIT4\n",
        "Windows Registry Editor Version 5.00\n", " WINE REGISTRY Version 2\n"}) {
    EXPECT_FALSE(ParseWineRegistry(text + kKey)) << text;
  }
}

// Wine skips a line it cannot read and keeps the rest; so do we.
TEST(WineRegistry, SkipsMalformedLinesAndKeepsTheRest) {
  const std::string text = kHeader + "\"Orphan\"=dword:00000001\n" + kKey +
                           "\"A\"=dword:xyz\n"
                           "\"B\"=dword:123456789\n"
                           "\"C\"=hex:100\n"
                           "\"D\"=\"unterminated\n"
                           "\"E\"=unknown:1\n"
                           "\"F\" dword:00000001\n"
                           "\"G\"=hex(zz):00\n"
                           "garbage line\n"
                           "\"Good\"=dword:00000007\n"
                           "[Unterminated\\\\Key\n"
                           "\"H\"=dword:00000001\n"
                           "\"Last\"=hex:01,\\\n";  // continuation with no next line
  const std::optional<WineHive> parsed = ParseWineRegistry(text);
  ASSERT_TRUE(parsed);
  const RegistryHiveKey* key = parsed->hive.FindKey("Software\\Varnhold\\Tolvane\\1.0");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.size(), 1u);
  EXPECT_EQ(key->values.at("good").data, std::string("\x07\x00\x00\x00", 4));
  EXPECT_FALSE(parsed->hive.HasKey("Unterminated"));
}

// Every truncation and single-byte damage of a sample: never a crash or an out-of-bounds read
// (the sanitizer build checks the latter), a damaged header refuses the text, and any other
// damage costs at most the lines it falls on: every other line reads as in the whole sample.
TEST(WineRegistry, DamageCostsOnlyTheLinesItFallsOn) {
  // The sample's entries in order, each with the lines it takes.
  enum Entry { kArch, kTheKey, kS, kH, kDefault, kEntryCount };
  const std::string entries[kEntryCount] = {
      "#arch=win64\n", kKey, "\"S\"=\"a\\\\b\\\"c\\x30bb\\101\xE3\x82\xBB\"\n",
      "\"H\"=hex(7):41,00,\\\n  00,00\n", "@=dword:00000001\n"};
  const std::string names[kEntryCount] = {"", "", "s", "h", ""};
  std::string text = kHeader;
  size_t begin[kEntryCount + 1];
  for (int e = 0; e < kEntryCount; ++e) {
    begin[e] = text.size();
    text += entries[e];
  }
  begin[kEntryCount] = text.size();
  const auto entryAt = [&](size_t at) {
    int e = 0;
    while (begin[e + 1] <= at) ++e;
    return e;
  };

  const std::optional<WineHive> reference = ParseWineRegistry(text);
  ASSERT_TRUE(reference);
  EXPECT_TRUE(reference->win64);
  const RegistryHiveKey* referenceKey = reference->hive.FindKey("Software\\Varnhold\\Tolvane\\1.0");
  ASSERT_NE(referenceKey, nullptr);
  ASSERT_EQ(reference->hive.keys.size(), 1u);
  ASSERT_EQ(referenceKey->values.size(), 3u);
  // セ from \x30bb, A from \101 and セ as UTF-8, then the terminator.
  EXPECT_EQ(referenceKey->values.at("s").data, std::string("a\\b\"c\x83\x5A"
                                                           "A\x83\x5A") +
                                                   '\0');
  EXPECT_EQ(referenceKey->values.at("h").data, std::string("A\0", 2));
  EXPECT_EQ(referenceKey->values.at("").data, std::string("\x01\x00\x00\x00", 4));

  // `touched[e]`: entry e may read differently or not at all; `gone[e]`: it is not there.
  const auto expectOthersAsInTheSample = [&](const std::string& damaged, const bool* touched,
                                             const bool* gone) {
    SCOPED_TRACE(::testing::PrintToString(damaged));
    const std::optional<WineHive> parsed = ParseWineRegistry(damaged);
    ASSERT_TRUE(parsed) << "a damaged line never refuses the whole text";
    // One key line and three value lines give at most one key and three values.
    ASSERT_LE(parsed->hive.keys.size(), 1u);
    for (const auto& [path, key] : parsed->hive.keys) EXPECT_LE(key.values.size(), 3u);
    if (!touched[kArch]) {
      EXPECT_EQ(parsed->win64, !gone[kArch]);
    }
    if (touched[kTheKey]) return;  // the values may sit under another key, or nowhere
    const RegistryHiveKey* key = parsed->hive.FindKey(referenceKey->path);
    ASSERT_EQ(key == nullptr, gone[kTheKey]);
    for (const Entry e : {kS, kH, kDefault}) {
      if (touched[e] || key == nullptr) continue;
      const auto value = key->values.find(names[e]);
      if (gone[e]) {
        EXPECT_EQ(value, key->values.end()) << names[e];
        continue;
      }
      ASSERT_NE(value, key->values.end()) << names[e];
      EXPECT_EQ(value->second.type, referenceKey->values.at(names[e]).type);
      EXPECT_EQ(value->second.data, referenceKey->values.at(names[e]).data);
    }
  };

  for (size_t length = 0; length < text.size(); ++length) {
    const std::string cut = text.substr(0, length);
    if (length < kHeader.size() - 1) {
      EXPECT_FALSE(ParseWineRegistry(cut)) << length;
      continue;
    }
    bool touched[kEntryCount] = {};
    bool gone[kEntryCount] = {};
    for (int e = 0; e < kEntryCount; ++e) {
      touched[e] = begin[e] < length && length < begin[e + 1];
      gone[e] = begin[e] >= length;
    }
    expectOthersAsInTheSample(cut, touched, gone);
  }
  for (size_t i = 0; i < text.size(); ++i) {
    for (const char replacement : {'\0', '\n', '\\', '"', ']', 'x', '\xE3', '\xFF'}) {
      if (text[i] == replacement) continue;
      std::string damaged = text;
      damaged[i] = replacement;
      if (i < kHeader.size()) {
        EXPECT_FALSE(ParseWineRegistry(damaged)) << i;
        continue;
      }
      bool touched[kEntryCount] = {};
      const bool gone[kEntryCount] = {};
      const int e = entryAt(i);
      touched[e] = true;
      // A line break that is gone joins the next entry's line to this one, and a hex value
      // takes the next line as its own wherever a backslash now stops its bytes.
      if ((text[i] == '\n' || e == kH) && e + 1 < kEntryCount) touched[e + 1] = true;
      expectOthersAsInTheSample(damaged, touched, gone);
    }
  }
}

// Keeps the one key whose folded path is `folded`.
WineKeyFilter KeepOnly(const std::string& folded) {
  return [folded](const AnsiString& path) {
    return RegistryHive::Fold(RegistryHive::NormalizePath(path)) == folded;
  };
}

// A key kept alone reads exactly as in the whole text: the keys passed over take the same lines
// with them (a value continued over the next line included), so nothing else moves.
void ExpectEachKeyReadsAloneAsInTheWhole(const std::string& text) {
  const std::optional<WineHive> whole = ParseWineRegistry(text);
  std::vector<std::string> folded = {"software\\varnhold\\tolvane\\1.0", "not\\there"};
  if (whole) {
    for (const auto& [path, key] : whole->hive.keys) folded.push_back(path);
  }
  for (const std::string& path : folded) {
    const std::optional<WineHive> alone = ParseWineRegistry(text, KeepOnly(path));
    ASSERT_EQ(alone.has_value(), whole.has_value());
    if (!whole) continue;
    EXPECT_EQ(alone->win64, whole->win64);
    const RegistryHiveKey* expected = whole->hive.FindKey(path);
    ASSERT_EQ(alone->hive.keys.size(), expected != nullptr ? 1u : 0u) << path;
    if (expected == nullptr) continue;
    const RegistryHiveKey* key = alone->hive.FindKey(path);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->path, expected->path);
    ASSERT_EQ(key->values.size(), expected->values.size()) << path;
    for (const auto& [name, value] : expected->values) {
      ASSERT_TRUE(key->values.contains(name)) << path << " " << name;
      EXPECT_EQ(key->values.at(name).name, value.name);
      EXPECT_EQ(key->values.at(name).type, value.type);
      EXPECT_EQ(key->values.at(name).data, value.data);
    }
  }
}

TEST(WineRegistry, AKeyKeptAloneReadsAsInTheWholeText) {
  const std::string texts[] = {
      kHeader + "#arch=win64\n[Other] 1\n\"A\"=hex:01,02,\\\n  03\n" + kKey +
          "\"Path\"=\"C:\\\\x\"\n",
      // A value continued onto a key's line takes that line: the key is never seen.
      kHeader + "[Other] 1\n\"A\"=hex:01,\\\n" + kKey + "\"Path\"=\"C:\\\\x\"\n",
      kHeader + "[Other] 1\n\"A\"=hex(7):41,00,\\\n  \\\n" + kKey + "\"Path\"=dword:00000001\n",
      // A value that ends badly on its continuation takes that line only.
      kHeader + "[Other] 1\n\"A\"=hex:01,\\\n zz\n" + kKey + "@=\"d\"\n",
      kHeader + kKey + "\"Path\"=\"a\"\n[Other] 1\n\"Path\"=\"b\"\n" + kKey + "\"More\"=\"c\"\n",
      kHeader + "[Unterminated\n#arch=win64\n" + kKey + "\"X\"=str(2):\"%A%\"\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ExpectEachKeyReadsAloneAsInTheWhole(text);
  }
}

TEST(WineRegistry, AKeyKeptAloneReadsAsInTheWholeTextWhateverTheDamage) {
  const std::string text = kHeader + "#arch=win64\n[Other\\\\Key] 1\n\"B\"=hex:01,\\\n  02\n" +
                           kKey + "\"S\"=\"a\\\\b\\\"c\\x30bb\\101\xE3\x82\xBB\"\n" +
                           "\"H\"=hex(7):41,00,\\\n  00,00\n@=dword:00000001\n";
  for (size_t length = 0; length <= text.size(); length += 3) {
    ExpectEachKeyReadsAloneAsInTheWhole(text.substr(0, length));
  }
  for (size_t i = 0; i < text.size(); ++i) {
    for (const char replacement : {'\n', '\\', '"', '[', ']', ','}) {
      std::string damaged = text;
      damaged[i] = replacement;
      ExpectEachKeyReadsAloneAsInTheWhole(damaged);
    }
  }
}

class WineRegistryFileTest : public ::testing::Test {
 protected:
  std::optional<WineHive> Read(const std::string& text) {
    WriteFile(path_, text);
    return ReadWineRegistryFile(path_, KeepOnly(kGameKey));
  }

  static constexpr char kGameKey[] = "software\\varnhold\\tolvane\\1.0";
  TempDir folder_;
  const std::string path_ = folder_ / "system.reg";
};

// The file is read through a fixed buffer: a line that runs across its end, or across several
// of them, reads as it does from memory.
TEST_F(WineRegistryFileTest, ReadsAsFromMemoryWhereverTheLinesFall) {
  const std::string longText(150000, 'y');
  for (size_t padding = 65536 - 40; padding < 65536 + 8; padding += 5) {
    const std::string text = kHeader + ";" + std::string(padding, 'p') + "\r\n" + kKey +
                             "\"Long\"=\"" + longText + "\"\r\n\"Bytes\"=hex:01,02,\\\r\n  03\r\n" +
                             "\"Path\"=\"C:\\\\Games\"";  // the last line has no line break
    const std::optional<WineHive> read = Read(text);
    const std::optional<WineHive> expected = ParseWineRegistry(text, KeepOnly(kGameKey));
    ASSERT_TRUE(read) << padding;
    ASSERT_TRUE(expected);
    const RegistryHiveKey* key = read->hive.FindKey(kGameKey);
    ASSERT_NE(key, nullptr) << padding;
    ASSERT_EQ(key->values.size(), 3u) << padding;
    for (const auto& [name, value] : expected->hive.FindKey(kGameKey)->values) {
      EXPECT_EQ(key->values.at(name).data, value.data) << padding << " " << name;
    }
    EXPECT_EQ(key->values.at("long").data, longText + std::string(1, '\0'));
    EXPECT_EQ(key->values.at("path").data, std::string("C:\\Games\0", 9));
  }
}

struct FileLimitCase {
  const char* name;
  std::string (*text)();  // built when the case runs: some are many megabytes
  bool found;
};
void PrintTo(const FileLimitCase& c, std::ostream* os) { *os << c.name; }

class WineRegistryFileLimitTest : public WineRegistryFileTest,
                                  public ::testing::WithParamInterface<FileLimitCase> {};

TEST_P(WineRegistryFileLimitTest, FindsTheKeyOrNothing) {
  const std::optional<WineHive> read = Read(GetParam().text());
  EXPECT_EQ(read && read->hive.FindKey(kGameKey) != nullptr, GetParam().found);
}

const std::string kPath = "\"Path\"=\"C:\\\\Games\"\n";

// Hex bytes of a value in lines of 16, continued with a backslash.
std::string HexLines(size_t bytes) {
  std::string hex = "\"Big\"=hex:";
  for (size_t i = 0; i < bytes; ++i) hex += i % 16 == 15 ? "ab,\\\n  " : "ab,";
  return hex + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineRegistryFileLimitTest,
    ::testing::Values(
        FileLimitCase{"Plain", [] { return kHeader + kKey + kPath; }, true},
        FileLimitCase{
            "AfterManyMegabytesOfBlankLines",
            [] { return kHeader + std::string(16 << 20, '\n') + " \t\r\n\n" + kKey + kPath; },
            true},
        FileLimitCase{
            "AfterALineOfExactlyTheLimit",
            [] { return kHeader + ";" + std::string((1 << 20) - 1, 'x') + "\n" + kKey + kPath; },
            true},
        FileLimitCase{
            "AfterALineOverTheLimit",
            [] { return kHeader + ";" + std::string(1 << 20, 'x') + "\n" + kKey + kPath; }, false},
        FileLimitCase{"LineOverTheLimitAtTheEnd",
                      [] { return kHeader + kKey + kPath + ";" + std::string(3 << 20, 'x'); },
                      false},
        FileLimitCase{"LargeValueOfAnotherKey",
                      [] { return kHeader + "[Other] 1\n" + HexLines(4 << 20) + kKey + kPath; },
                      true},
        FileLimitCase{"KeptValuesUnderTheLimit",
                      [] { return kHeader + kKey + kPath + HexLines(1000000); }, true},
        FileLimitCase{"KeptValuesOverTheLimit",
                      [] { return kHeader + kKey + kPath + HexLines(1 << 20); }, false},
        FileLimitCase{"NoHeader", [] { return kKey + kPath; }, false},
        FileLimitCase{"Empty", [] { return std::string(); }, false}),
    [](const ::testing::TestParamInfo<FileLimitCase>& param) { return param.param.name; });

TEST_F(WineRegistryFileTest, ReadsOnlyARegularFileOfAtMost512MiB) {
  EXPECT_FALSE(ReadWineRegistryFile(folder_ / "missing", KeepOnly(kGameKey)));
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);  // opening it to read would wait for a writer
  EXPECT_FALSE(ReadWineRegistryFile(path_, KeepOnly(kGameKey)));
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_FALSE(ReadWineRegistryFile(path_, KeepOnly(kGameKey)));
  std::filesystem::remove(path_);

  WriteFile(path_, kHeader + kKey + kPath);
  EXPECT_TRUE(ReadWineRegistryFile(path_, KeepOnly(kGameKey)));
  std::filesystem::resize_file(path_, (std::uintmax_t{512} << 20) + 1);  // sparse
  EXPECT_FALSE(ReadWineRegistryFile(path_, KeepOnly(kGameKey)));
}

class WinePrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(prefix_ / "drive_c/Games/Tolvane");
    std::filesystem::create_directories(prefix_ / "drive_c/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0");
    std::filesystem::create_directories(prefix_ / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", prefix_ / "dosdevices/c:");
    std::filesystem::create_directory_symlink("/nonexistent-drive", prefix_ / "dosdevices/e:");
    char* resolved = realpath(prefix_.Path().c_str(), nullptr);
    root_ = std::string(resolved) + "/drive_c";
    free(resolved);
  }

  TempDir prefix_;
  std::string root_;
};

TEST_F(WinePrefixTest, MapsDriveCPathsIntoThePrefix) {
  struct Case {
    AnsiString windows;
    std::string native;  // UTF-8, below drive_c
  };
  const Case cases[] = {
      {"C:\\Games\\Tolvane", "/Games/Tolvane"},
      {"c:\\games\\TOLVANE", "/Games/Tolvane"},  // the existing spelling, as Wine finds it
      {"C:\\Games\\Tolvane\\", "/Games/Tolvane"},
      {"C:\\", ""},
      {"C:/Games/Tolvane", "/Games/Tolvane"},
      {"C:\\Games\\.\\x\\..\\Tolvane", "/Games/Tolvane"},
      {"C:\\..\\..\\Games", "/Games"},  // never above the drive
      {"C:\\Games\\New Folder\\save", "/Games/New Folder/save"},
      {Sjis("C:\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\\xE8\xA1\xA8"),
       "/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0/\xE8\xA1\xA8"},  // ゲーム\表, 表 ends in 0x5C
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinePathToNative(c.windows, prefix_.Path()), Sjis(root_ + c.native)) << c.windows;
  }
}

TEST_F(WinePrefixTest, RefusesWhatIsNoDrivePath) {
  for (const AnsiString path : {"", "C:", "C:Games", "Games\\Tolvane", "\\\\server\\share\\x",
                                "1:\\x", "D:\\Games", "E:\\Games", "C:\\Games\x81"}) {
    EXPECT_FALSE(WinePathToNative(path, prefix_.Path())) << path;
  }
}

}  // namespace
