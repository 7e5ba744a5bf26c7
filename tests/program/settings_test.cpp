#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/registry.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const AnsiString kEditorKey = "Software\\Pelmora\\TOLVANE95_EDIT";

// Test listings name a table row instead of dumping its bytes: see the PrintTo overloads.
struct StoredValue {
  uint32_t type = kRegNone;
  std::string data;
};

// What the settings store holds for one value of the editor's key, read as any program would.
std::optional<StoredValue> Stored(const AnsiString& name) {
  RegistryKey key;
  if (RegistryKey::Open(RegistryRoot::CurrentUser, kEditorKey, kKeyRead, key) != kErrorSuccess) {
    return std::nullopt;
  }
  StoredValue value;
  uint32_t size = 0;
  if (key.Query(name, &value.type, nullptr, size) != kErrorSuccess) return std::nullopt;
  value.data.resize(size);
  if (key.Query(name, &value.type, value.data.data(), size) != kErrorSuccess) return std::nullopt;
  return value;
}

void Store(const AnsiString& name, uint32_t type, const std::string& data) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            kErrorSuccess);
  ASSERT_EQ(key.Set(name, type, data.data(), static_cast<uint32_t>(data.size())), kErrorSuccess);
}

void CreateEditorKey() {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
            kErrorSuccess);
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& paramInfo) {
  return paramInfo.param.name;
}

std::string Dword(uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
          static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24)};
}

// The settings are prepared before the window is built, so each test builds it itself.
class SettingsTest : public FormTest {
 protected:
  void SetUp() override {}

  // A Wine prefix whose drive C: is a temp folder holding the game's folder, and a
  // system.reg with the given lines after the header.
  void MakePrefix(const std::string& systemRegBody) {
    const fs::path prefix = temp.Path() / "wine";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(temp.Path() / "drive_c" / "Games" / "Tolvane");
    fs::create_symlink(temp.Path() / "drive_c", prefix / "dosdevices" / "c:");
    std::ofstream(prefix / "system.reg", std::ios::binary)
        << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
        << systemRegBody;
  }

  void MakePrefixWithPath(const std::string& escapedPath) {
    MakePrefix("[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n\"Path\"=\"" + escapedPath +
               "\"\n");
  }

  std::string DriveC() const { return fs::canonical(temp.Path() / "drive_c").string(); }

  bool StoreExists() const { return fs::exists(RegistryStorePath()); }

  void ExpectSmallFont() {
    EXPECT_TRUE(form->SmallFontCommand.Checked());
    EXPECT_FALSE(form->LargeFontCommand.Checked());
    EXPECT_EQ(form->Width(), 400);
    EXPECT_EQ(form->Height(), 400);
  }

  void ExpectLargeFont() {
    EXPECT_FALSE(form->SmallFontCommand.Checked());
    EXPECT_TRUE(form->LargeFontCommand.Checked());
    EXPECT_EQ(form->Width(), 490);
    EXPECT_EQ(form->Height(), 500);
  }

  // Closes the window and builds a new one, as a restart of the editor does.
  void Restart() {
    form->Close();
    form.reset();
    CreateForm();
  }
};

TEST_F(SettingsTest, FirstStartTakesTheGameFolderAndWritesNothingUntilClose) {
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");
  CreateForm();

  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder, DriveC() + "/Games/Tolvane/");
  EXPECT_FALSE(StoreExists());
  form->LargeFontCommand.UserClick();
  EXPECT_FALSE(StoreExists());
  EXPECT_TRUE(boxes.shown.empty());

  form->Close();
  const std::optional<StoredValue> fontSize = Stored("FontSize");
  ASSERT_TRUE(fontSize);
  EXPECT_EQ(fontSize->type, kRegDword);
  EXPECT_EQ(fontSize->data, Dword(0));
  const std::optional<StoredValue> folder = Stored("Folder");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->type, kRegSz);
  EXPECT_EQ(folder->data, DriveC() + "/Games/Tolvane/" + std::string(1, '\0'));
}

TEST_F(SettingsTest, ARestartBringsBackTheModeAndTheFolder) {
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");
  CreateForm();
  form->LargeFontCommand.UserClick();
  form->SaveFolder = "/srv/saves/";

  Restart();
  ExpectLargeFont();
  EXPECT_EQ(form->SaveFolder, "/srv/saves/");

  form->SmallFontCommand.UserClick();
  Restart();
  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder, "/srv/saves/");
}

struct GameEntryCase {
  const char* name;
  std::optional<std::string> systemRegBody;  // nothing: no system.reg at all
  std::string expectedUnderDriveC;           // empty: SaveFolder stays empty
};
void PrintTo(const GameEntryCase& c, std::ostream* os) { *os << c.name; }

class GameEntryTest : public SettingsTest, public ::testing::WithParamInterface<GameEntryCase> {};

TEST_P(GameEntryTest, FirstStartFolder) {
  const GameEntryCase& c = GetParam();
  if (c.systemRegBody) {
    MakePrefix(*c.systemRegBody);
  } else {
    fs::create_directories(temp.Path() / "wine");
  }
  CreateForm();

  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder,
            c.expectedUnderDriveC.empty() ? "" : DriveC() + c.expectedUnderDriveC);
  EXPECT_FALSE(StoreExists());
  EXPECT_TRUE(boxes.shown.empty());
}

const std::string kGameKeyLine = "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, GameEntryTest,
    ::testing::Values(
        GameEntryCase{"Plain", kGameKeyLine + "\"Path\"=\"C:\\\\Games\\\\Tolvane\"\n",
                      "/Games/Tolvane/"},
        // Converted to a Linux folder, a trailing backslash does not double the separator.
        GameEntryCase{"TrailingBackslash",
                      kGameKeyLine + "\"Path\"=\"C:\\\\Games\\\\Tolvane\\\\\"\n",
                      "/Games/Tolvane/"},
        GameEntryCase{"OtherLetterCase", kGameKeyLine + "\"path\"=\"c:\\\\GAMES\\\\tolvane\"\n",
                      "/Games/Tolvane/"},
        GameEntryCase{"DriveRoot", kGameKeyLine + "\"Path\"=\"C:\\\\\"\n", "/"},
        GameEntryCase{"TextTypeNotExamined",
                      kGameKeyLine + "\"Path\"=hex:43,3a,5c,47,61,6d,65,73,00\n", "/Games/"},
        GameEntryCase{"NoSystemReg", std::nullopt, ""},
        GameEntryCase{"NoGameKey", "[Software\\\\Other] 1700000000\n\"Path\"=\"C:\\\\Games\"\n",
                      ""},
        GameEntryCase{"NoPathValue", kGameKeyLine + "\"Folder\"=\"C:\\\\Games\"\n", ""},
        GameEntryCase{"EmptyPath", kGameKeyLine + "\"Path\"=\"\"\n", ""},
        GameEntryCase{"NotAWindowsPath", kGameKeyLine + "\"Path\"=\"Games\\\\Tolvane\"\n", ""},
        GameEntryCase{"DriveWithoutLink", kGameKeyLine + "\"Path\"=\"D:\\\\Games\"\n", ""},
        GameEntryCase{"LongerThan255Bytes",
                      kGameKeyLine + "\"Path\"=\"C:\\\\" + std::string(260, 'a') + "\"\n", ""}),
    CaseName<GameEntryCase>);

struct FontSizeCase {
  const char* name;
  std::optional<std::string> data;  // nothing: "FontSize" missing
  uint32_t type;
  bool small;
};
void PrintTo(const FontSizeCase& c, std::ostream* os) { *os << c.name; }

class FontSizeTest : public SettingsTest, public ::testing::WithParamInterface<FontSizeCase> {};

TEST_P(FontSizeTest, StoredValueChoosesTheMode) {
  const FontSizeCase& c = GetParam();
  CreateEditorKey();
  if (c.data) Store("FontSize", c.type, *c.data);
  Store("Folder", kRegSz, std::string("/srv/saves/\0", 12));
  CreateForm();

  if (c.small) {
    ExpectSmallFont();
  } else {
    ExpectLargeFont();
  }
  EXPECT_EQ(form->SaveFolder, "/srv/saves/");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontSizeTest,
    ::testing::Values(FontSizeCase{"One", Dword(1), kRegDword, true},
                      FontSizeCase{"Zero", Dword(0), kRegDword, false},
                      FontSizeCase{"Two", Dword(2), kRegDword, false},
                      FontSizeCase{"OneInTheHighByte", Dword(0x01000000), kRegDword, false},
                      FontSizeCase{"AllOnes", Dword(0xFFFFFFFF), kRegDword, false},
                      FontSizeCase{"TypeNotExamined", Dword(0), kRegBinary, false},
                      FontSizeCase{"TwoBytes", std::string("\0\0", 2), kRegBinary, true},
                      FontSizeCase{"EightBytes", std::string(8, '\0'), kRegBinary, true},
                      FontSizeCase{"Missing", std::nullopt, kRegNone, true}),
    CaseName<FontSizeCase>);

struct FolderCase {
  const char* name;
  std::optional<std::string> data;  // nothing: "Folder" missing
  uint32_t type;
  std::string expected;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class FolderTest : public SettingsTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderTest, StoredValueGivesTheFolder) {
  const FolderCase& c = GetParam();
  CreateEditorKey();
  Store("FontSize", kRegDword, Dword(1));
  if (c.data) Store("Folder", c.type, *c.data);
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");  // never consulted once the editor's key exists
  CreateForm();

  EXPECT_EQ(form->SaveFolder, c.expected);
  ExpectSmallFont();
}

const std::string kSjisFolder = Sjis("/セーブ/表/");  // 表 ends in the byte 0x5C

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTest,
    ::testing::Values(
        FolderCase{"Plain", std::string("/home/a/\0", 9), kRegSz, "/home/a/"},
        FolderCase{"EmptyIsOneNul", std::string(1, '\0'), kRegSz, ""},
        FolderCase{"NoNulTakesAllBytes", "/home/b/", kRegSz, "/home/b/"},
        FolderCase{"StopsAtTheFirstNul", std::string("/x/\0junk\0", 9), kRegSz, "/x/"},
        FolderCase{"TypeNotExamined", std::string("/bin/\0", 6), kRegBinary, "/bin/"},
        FolderCase{"DoubleByteText", kSjisFolder + std::string(1, '\0'), kRegSz, kSjisFolder},
        FolderCase{"Exactly255BytesNoNul", std::string(255, 'f'), kRegSz, std::string(255, 'f')},
        FolderCase{"LongerThan255Bytes", std::string(255, 'f') + std::string(1, '\0'), kRegSz, ""},
        FolderCase{"Missing", std::nullopt, kRegNone, ""}),
    CaseName<FolderCase>);

class FolderRoundTripTest : public SettingsTest,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(FolderRoundTripTest, StoredAndReadBack) {
  CreateForm();
  form->SaveFolder = GetParam();
  Restart();

  EXPECT_EQ(form->SaveFolder, GetParam());
  const std::optional<StoredValue> folder = Stored("Folder");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->data, GetParam() + std::string(1, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderRoundTripTest,
                         ::testing::Values("", "/srv/saves/", Sjis("/ゲーム/表/"),
                                           "/" + std::string(252, 'd') + "/"));

TEST_F(SettingsTest, AFolderTooLongForTheReadBufferComesBackEmpty) {
  CreateForm();
  form->SaveFolder = "/" + std::string(253, 'd') + "/";  // 255 bytes, 256 with its NUL
  Restart();
  EXPECT_EQ(form->SaveFolder, "");
}

TEST_F(SettingsTest, ACorruptStoreReadsAsAFirstStartAndIsReplacedAtClose) {
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");
  fs::create_directories(fs::path(RegistryStorePath()).parent_path());
  std::ofstream(RegistryStorePath(), std::ios::binary) << "not a settings file\n\x01\x02";
  CreateForm();

  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder, DriveC() + "/Games/Tolvane/");

  form->LargeFontCommand.UserClick();
  Restart();
  ExpectLargeFont();
  EXPECT_EQ(form->SaveFolder, DriveC() + "/Games/Tolvane/");
}

struct UnwritableCase {
  const char* name;
  void (*prepare)(const fs::path& configHome);
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableStoreTest : public SettingsTest,
                            public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableStoreTest, ClosesWithoutStoring) {
  GetParam().prepare(temp.Path() / "config");
  CreateForm();
  ExpectSmallFont();
  form->LargeFontCommand.UserClick();
  form->SaveFolder = "/srv/saves/";

  form->ExitCommand.UserClick();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(Stored("FontSize"));
  EXPECT_FALSE(Stored("Folder"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableStoreTest,
    ::testing::Values(
        // Permission bits do not stop root, so the folders cannot come into being at all.
        UnwritableCase{"ConfigHomeIsAFile",
                       [](const fs::path& configHome) {
                         std::ofstream(configHome) << "a file where the folder should be";
                       }},
        UnwritableCase{"StoreIsAFolder",
                       [](const fs::path&) { fs::create_directories(RegistryStorePath()); }}),
    CaseName<UnwritableCase>);

TEST_F(SettingsTest, EveryWayOfClosingStoresTheSettings) {
  const std::vector<std::pair<const char*, void (*)(TForm1&)>> ways = {
      {"File > Exit", [](TForm1& f) { f.ExitCommand.UserClick(); }},
      {"close button", [](TForm1& f) { f.Close(); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    fs::remove_all(fs::path(RegistryStorePath()).parent_path());
    CreateForm();
    form->LargeFontCommand.UserClick();
    form->SaveFolder = "/srv/saves/";
    close(*form);

    EXPECT_TRUE(form->Closed());
    const std::optional<StoredValue> fontSize = Stored("FontSize");
    ASSERT_TRUE(fontSize);
    EXPECT_EQ(fontSize->data, Dword(0));
    const std::optional<StoredValue> folder = Stored("Folder");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->data, std::string("/srv/saves/\0", 12));
    form.reset();
  }
}

struct SizeMenuCase {
  const char* name;
  std::vector<const char*> clicks;  // "S" Small Font, "L" Large Font
  bool small;
};
void PrintTo(const SizeMenuCase& c, std::ostream* os) { *os << c.name; }

class SizeMenuTest : public SettingsTest, public ::testing::WithParamInterface<SizeMenuCase> {};

TEST_P(SizeMenuTest, MarksAndSize) {
  CreateForm();
  for (const char* click : GetParam().clicks) {
    (std::string(click) == "S" ? form->SmallFontCommand : form->LargeFontCommand).UserClick();
  }
  if (GetParam().small) {
    ExpectSmallFont();
  } else {
    ExpectLargeFont();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeMenuTest,
    ::testing::Values(SizeMenuCase{"Nothing", {}, true}, SizeMenuCase{"Large", {"L"}, false},
                      SizeMenuCase{"LargeTwice", {"L", "L"}, false},
                      SizeMenuCase{"SmallAgainAtStart", {"S"}, true},
                      SizeMenuCase{"LargeThenSmall", {"L", "S"}, true},
                      SizeMenuCase{"BackAndForth", {"L", "S", "S", "L"}, false}),
    CaseName<SizeMenuCase>);

struct ResizeCase {
  bool large;
  int width;
  int height;
};
void PrintTo(const ResizeCase& c, std::ostream* os) {
  *os << (c.large ? "Large " : "Small ") << c.width << 'x' << c.height;
}

class ResizeTest : public SettingsTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, TheModeSizeComesBack) {
  CreateForm();
  if (GetParam().large) form->LargeFontCommand.UserClick();
  form->UserResized(GetParam().width, GetParam().height);
  if (GetParam().large) {
    ExpectLargeFont();
  } else {
    ExpectSmallFont();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResizeTest,
                         ::testing::Values(ResizeCase{false, 300, 300}, ResizeCase{false, 400, 300},
                                           ResizeCase{false, 490, 500}, ResizeCase{true, 300, 300},
                                           ResizeCase{true, 490, 400}, ResizeCase{true, 400, 400},
                                           ResizeCase{true, 1024, 768}));

TEST_F(SettingsTest, StatusBarShowsHintsOnceCreated) {
  CreateForm();
  app.SetHint(Sjis("セーブデータファイルを開きます"));
  EXPECT_EQ(form->StatusBar.SimpleText(), Sjis("セーブデータファイルを開きます"));
  app.SetHint("");
  EXPECT_EQ(form->StatusBar.SimpleText(), "");
}

}  // namespace
