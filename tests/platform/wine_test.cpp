#include "platform/wine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/cp932.h"
#include "temp_dir.h"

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
// (the sanitizer build checks the latter).
TEST(WineRegistry, ParserSurvivesDamagedText) {
  const std::string text = kHeader + "#arch=win64\n" + kKey +
                           "\"S\"=\"a\\\\b\\\"c\\x30bb\\101\xE3\x82\xBB\"\n"
                           "\"H\"=hex(7):41,00,\\\n  00,00\n@=dword:00000001\n";
  for (size_t length = 0; length <= text.size(); ++length) {
    (void)ParseWineRegistry(text.substr(0, length));
  }
  for (size_t i = 0; i < text.size(); ++i) {
    for (const char replacement : {'\0', '\n', '\\', '"', ']', 'x', '\xE3', '\xFF'}) {
      std::string damaged = text;
      damaged[i] = replacement;
      (void)ParseWineRegistry(damaged);
    }
  }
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
  ScopedEnv env_{"WINEPREFIX", prefix_.Path()};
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
    EXPECT_EQ(WinePathToNative(c.windows), Sjis(root_ + c.native)) << c.windows;
  }
}

TEST_F(WinePrefixTest, RefusesWhatIsNoDrivePath) {
  for (const AnsiString path : {"", "C:", "C:Games", "Games\\Tolvane", "\\\\server\\share\\x",
                                "1:\\x", "D:\\Games", "E:\\Games", "C:\\Games\x81"}) {
    EXPECT_FALSE(WinePathToNative(path)) << path;
  }
}

TEST(WinePrefix, ComesFromTheEnvironmentOrHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv prefix("WINEPREFIX", "/games/prefix");
    EXPECT_EQ(WinePrefix(), "/games/prefix");
  }
  for (const std::optional<std::string>& value :
       std::initializer_list<std::optional<std::string>>{std::nullopt, ""}) {
    ScopedEnv prefix("WINEPREFIX", value);
    EXPECT_EQ(WinePrefix(), "/home/player/.wine");
  }
}

}  // namespace
