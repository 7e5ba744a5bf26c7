#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../child_process.h"
#include "services/cp932.h"
#include "services/registry.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const AnsiString kEditorKey = "Software\\Pelmora\\TOLVANE95_EDIT";

// Test listings name a table row instead of dumping its bytes: see the PrintTo overloads.
struct StoredValue {
  uint32_t type = kRegNone;
  std::string data;
};

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& paramInfo) {
  return paramInfo.param.name;
}

std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Dword(uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
          static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24)};
}

// The settings are prepared before the window is built, so each test builds it itself.
class SettingsTest : public FormTest {
 protected:
  void SetUp() override {}

  // What the settings store holds for one value of the editor's key, read as any program would.
  std::optional<StoredValue> Stored(const AnsiString& name) const {
    RegistryKey key;
    if (RegistryKey::Open(places, RegistryRoot::CurrentUser, kEditorKey, kKeyRead, key) !=
        kErrorSuccess) {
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
    ASSERT_EQ(
        RegistryKey::Create(places, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
        kErrorSuccess);
    ASSERT_EQ(key.Set(name, type, data.data(), static_cast<uint32_t>(data.size())), kErrorSuccess);
  }

  void CreateEditorKey() {
    RegistryKey key;
    ASSERT_EQ(
        RegistryKey::Create(places, RegistryRoot::CurrentUser, kEditorKey, kKeyAllAccess, key),
        kErrorSuccess);
  }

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

  bool StoreExists() const { return fs::exists(places.settingsStore); }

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
  // Then changes the system.reg: adds what is too large to keep in the table, or puts
  // something else in its place.
  void (*changeSystemReg)(const fs::path& systemReg) = nullptr;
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
  if (c.changeSystemReg) c.changeSystemReg(temp.Path() / "wine" / "system.reg");
  CreateForm();

  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder,
            c.expectedUnderDriveC.empty() ? "" : DriveC() + c.expectedUnderDriveC);
  EXPECT_FALSE(StoreExists());
  EXPECT_TRUE(boxes.shown.empty());
}

const std::string kGameKeyLine = "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n";
const std::string kGamePathLine = "\"Path\"=\"C:\\\\Games\\\\Tolvane\"\n";

// Adds `count` times `text` to the end of the file.
void Append(const fs::path& file, std::string_view text, size_t count = 1) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (size_t i = 0; i < count; ++i) out << text;
}
// Other keys, as an installed prefix has thousands of them.
std::string OtherKeys(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) {
    keys += "[Software\\\\Vendor" + std::to_string(i) +
            "\\\\Product] 1700000000\n\"Path\"=\"C:\\\\x\"\n" +
            "\"Data\"=hex:01,02,03,\\\n  04,05\n\n";
  }
  return keys;
}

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
                      kGameKeyLine + "\"Path\"=\"C:\\\\" + std::string(260, 'a') + "\"\n", ""},
        // The system.reg is read as a stream: its size costs time, never memory.
        GameEntryCase{"AfterOtherKeysAndManyMegabytesOfBlankLines", OtherKeys(2000),
                      "/Games/Tolvane/",
                      [](const fs::path& systemReg) {
                        Append(systemReg, std::string(1 << 20, '\n'), 8);
                        Append(systemReg, kGameKeyLine + kGamePathLine);
                      }},
        GameEntryCase{"KeyBeforeTheOthers", kGameKeyLine + kGamePathLine + OtherKeys(100),
                      "/Games/Tolvane/"},
        GameEntryCase{"ValueInASecondEntryOfTheKey",
                      kGameKeyLine + "\"Other\"=dword:00000001\n" + OtherKeys(10) + kGameKeyLine +
                          kGamePathLine,
                      "/Games/Tolvane/"},
        // A line longer than the reader takes (1 MiB).
        GameEntryCase{"LineLongerThanTheReaderTakes", "", "",
                      [](const fs::path& systemReg) {
                        Append(systemReg, ";" + std::string(1 << 20, 'x') + "\n");
                        Append(systemReg, kGameKeyLine + kGamePathLine);
                      }},
        GameEntryCase{"GameKeyLargerThanTheReaderKeeps", kGameKeyLine + kGamePathLine, "",
                      [](const fs::path& systemReg) {
                        Append(systemReg, "\"Big\"=hex:\\\n");
                        Append(systemReg, "  00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n",
                               (1 << 20) / 16 + 1);
                        Append(systemReg, "  ff\n");
                      }},
        // A 64-bit prefix: the 32-bit game's key is below Wow6432Node, and wins over the other.
        GameEntryCase{"Wow6432NodeInA64BitPrefix",
                      "#arch=win64\n" + OtherKeys(10) +
                          "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1\n\"Path\"=\"C:\\\\Other\"\n" +
                          "[Software\\\\Wow6432Node\\\\Varnhold\\\\Tolvane\\\\1.0] 1\n" +
                          kGamePathLine,
                      "/Games/Tolvane/"},
        GameEntryCase{"Wow6432NodeIgnoredInA32BitPrefix",
                      "[Software\\\\Wow6432Node\\\\Varnhold\\\\Tolvane\\\\1.0] 1\n" + kGamePathLine,
                      ""},
        // Reading a FIFO would wait for a writer that never comes.
        GameEntryCase{"SystemRegIsAFifo", kGameKeyLine + kGamePathLine, "",
                      [](const fs::path& systemReg) {
                        fs::remove(systemReg);
                        ASSERT_EQ(mkfifo(systemReg.c_str(), 0600), 0);
                      }},
        GameEntryCase{"SystemRegIsAFolder", kGameKeyLine + kGamePathLine, "",
                      [](const fs::path& systemReg) {
                        fs::remove(systemReg);
                        fs::create_directories(systemReg);
                      }}),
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

// The command line's window: no settings read, none stored, and the Wine prefix not consulted.
TEST_F(SettingsTest, AWindowWithoutSettingsReadsAndStoresNone) {
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");
  CreateEditorKey();
  Store("FontSize", kRegDword, Dword(0));
  Store("Folder", kRegSz, std::string("/srv/saves/\0", 12));
  const std::string storeBefore = ReadFileText(places.settingsStore);

  form = std::make_unique<EditorForm>(app, FormSettings::None);
  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder, "");
  form->LargeFontCommand.UserClick();
  form->SaveFolder = "/elsewhere/";
  form->Close();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(ReadFileText(places.settingsStore), storeBefore);
}

TEST_F(SettingsTest, AFolderTooLongForTheReadBufferComesBackEmpty) {
  CreateForm();
  form->SaveFolder = "/" + std::string(253, 'd') + "/";  // 255 bytes, 256 with its NUL
  Restart();
  EXPECT_EQ(form->SaveFolder, "");
}

TEST_F(SettingsTest, ACorruptStoreReadsAsAFirstStartAndIsReplacedAtClose) {
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");
  fs::create_directories(fs::path(places.settingsStore).parent_path());
  std::ofstream(places.settingsStore, std::ios::binary) << "not a settings file\n\x01\x02";
  CreateForm();

  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder, DriveC() + "/Games/Tolvane/");

  form->LargeFontCommand.UserClick();
  Restart();
  ExpectLargeFont();
  EXPECT_EQ(form->SaveFolder, DriveC() + "/Games/Tolvane/");
}

// What stands at the store's path, as a listing can tell it apart: its kind, and for a link
// where it points, for a folder its files and for a file its bytes.
std::string Describe(const fs::path& path) {
  const fs::file_status status = fs::symlink_status(path);
  switch (status.type()) {
    case fs::file_type::not_found:
      return "nothing";
    case fs::file_type::symlink:
      return "link to " + fs::read_symlink(path).string();
    case fs::file_type::fifo:
      return "fifo";
    case fs::file_type::directory: {
      std::string listing = "folder:";
      for (const auto& entry : fs::directory_iterator(path)) {
        listing += " " + entry.path().filename().string();
      }
      return listing;
    }
    case fs::file_type::regular:
      return "file: " + ReadFileText(path);
    default:
      return "other";
  }
}

// Something at the store's path that is no store the editor wrote; `elsewhere` is a folder
// outside the settings for a link to point into.
struct UnreadableStoreCase {
  const char* name;
  void (*prepare)(const fs::path& store, const fs::path& elsewhere);
};
void PrintTo(const UnreadableStoreCase& c, std::ostream* os) { *os << c.name; }

const std::string kStoreHeader = "TOLVANE95-EDIT REGISTRY 1\n";
const std::string kEditorKeyLine = "key Software%5CPelmora%5CTOLVANE95_EDIT\n";

class UnreadableStoreTest : public SettingsTest,
                            public ::testing::WithParamInterface<UnreadableStoreCase> {};

// The store is never written over: it is kept whole as registry.unreadable, one line says so,
// the window starts as on a first start, and its settings are stored afresh at close.
TEST_P(UnreadableStoreTest, IsMovedAsideWholeAndTheWindowStartsFromDefaults) {
  MakePrefixWithPath("C:\\\\Games\\\\Tolvane");
  const fs::path store = places.settingsStore;
  const fs::path aside = store.string() + ".unreadable";
  const fs::path elsewhere = temp.Path() / "elsewhere";
  fs::create_directories(store.parent_path());
  fs::create_directories(elsewhere);
  GetParam().prepare(store, elsewhere);
  const std::string before = Describe(store);
  const std::string elsewhereBefore = Describe(elsewhere / "target");
  const fs::perms elsewhereMode = fs::symlink_status(elsewhere / "target").permissions();

  ::testing::internal::CaptureStderr();
  CreateForm();
  ExpectSmallFont();
  EXPECT_EQ(form->SaveFolder, DriveC() + "/Games/Tolvane/");
  form->LargeFontCommand.UserClick();
  form->Close();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(err, "tolvane95-edit: settings store " + store.string() +
                     " could not be read; moved aside to " + aside.string() + "\n");
  EXPECT_EQ(Describe(aside), before);
  // A link's target is never touched, neither its bytes nor its mode.
  EXPECT_EQ(Describe(elsewhere / "target"), elsewhereBefore);
  EXPECT_EQ(fs::symlink_status(elsewhere / "target").permissions(), elsewhereMode);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store)));
  const std::optional<StoredValue> fontSize = Stored("FontSize");
  ASSERT_TRUE(fontSize);
  EXPECT_EQ(fontSize->data, Dword(0));
  EXPECT_TRUE(boxes.shown.empty());

  // Once moved aside it is gone from the way: the next start reads the new store in silence.
  ::testing::internal::CaptureStderr();
  Restart();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ExpectLargeFont();
  EXPECT_EQ(Describe(aside), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableStoreTest,
    ::testing::Values(
        UnreadableStoreCase{"BadLine",
                            [](const fs::path& store, const fs::path&) {
                              std::ofstream(store, std::ios::binary)
                                  << kStoreHeader << kEditorKeyLine << "val FontSize 4 00000000\n"
                                  << "key Software%5COther\nval Kept 1 4100\nnot a store line\n";
                            }},
        UnreadableStoreCase{"UnknownHeader",
                            [](const fs::path& store, const fs::path&) {
                              std::ofstream(store, std::ios::binary)
                                  << "TOLVANE95-EDIT REGISTRY 2\n"
                                  << kEditorKeyLine << "val FontSize 4 00000000\n";
                            }},
        // A valid store whose end runs past the reader's 16 MiB, as a sparse file.
        UnreadableStoreCase{"TooLarge",
                            [](const fs::path& store, const fs::path&) {
                              std::ofstream(store, std::ios::binary)
                                  << kStoreHeader << kEditorKeyLine << "val FontSize 4 00000000\n";
                              fs::resize_file(store, (16 << 20) + 1);
                            }},
        UnreadableStoreCase{"Folder",
                            [](const fs::path& store, const fs::path&) {
                              fs::create_directories(store);
                              std::ofstream(store / "inside") << "kept";
                            }},
        UnreadableStoreCase{"Fifo",
                            [](const fs::path& store, const fs::path&) {
                              ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
                            }},
        UnreadableStoreCase{"LinkToAnotherFile",
                            [](const fs::path& store, const fs::path& elsewhere) {
                              std::ofstream(elsewhere / "target") << "[Desktop Entry]\nName=x\n";
                              fs::permissions(elsewhere / "target", fs::perms(0644));
                              fs::create_symlink(elsewhere / "target", store);
                            }},
        UnreadableStoreCase{"RelativeLinkToAFolder",
                            [](const fs::path& store, const fs::path& elsewhere) {
                              fs::create_directories(elsewhere / "target");
                              std::ofstream(elsewhere / "target" / "inside") << "kept";
                              fs::create_symlink(
                                  fs::relative(elsewhere / "target", store.parent_path()), store);
                            }}),
    CaseName<UnreadableStoreCase>);

TEST_F(SettingsTest, ANewerUnreadableStoreReplacesTheOlderCopy) {
  const fs::path store = places.settingsStore;
  const fs::path aside = store.string() + ".unreadable";
  fs::create_directories(store.parent_path());
  const std::vector<std::string> damaged = {kStoreHeader + "first damage\n",
                                            kStoreHeader + "second damage\n"};
  for (const std::string& text : damaged) {
    std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
    ::testing::internal::CaptureStderr();
    CreateForm();
    form->Close();
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Describe(aside), "file: " + text);
    EXPECT_TRUE(Stored("FontSize"));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(store.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.unreadable"}));
}

// A store this user may not read is no damaged store: it is neither moved nor written, as
// before. Root reads every file, so the check runs in a child without that power.
TEST_F(SettingsTest, AStoreThatMayNotBeReadIsLeftAlone) {
  const fs::path store = places.settingsStore;
  fs::create_directories(store.parent_path());
  const std::string text = kStoreHeader + kEditorKeyLine + "val FontSize 4 00000000\n";
  std::ofstream(store, std::ios::binary) << text;
  fs::permissions(store, fs::perms::none);

  const int status = RunInChild([&] {
    if (!DropFileAccessOverride()) return false;
    CreateForm();
    const bool small = form->SmallFontCommand.Checked();
    form->LargeFontCommand.UserClick();
    form->Close();
    fs::permissions(store, fs::perms::owner_read);
    return small && boxes.shown.empty() && Describe(store) == "file: " + text &&
           !fs::exists(store.string() + ".unreadable");
  });
  EXPECT_EQ(status, 0);
}

// Without memory to read the store, the window starts from its defaults and the store is left
// as it is: never moved aside, never written, and no "std::bad_alloc." box.
TEST_F(SettingsTest, NoMemoryToReadTheStoreLeavesItAsItIs) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs no limit";
  const fs::path store = places.settingsStore;
  fs::create_directories(store.parent_path());
  // A valid store just under the reader's limit, asking for Large Font.
  std::string text = kStoreHeader + kEditorKeyLine + "val FontSize 4 00000000\nval Big 3 ";
  text += std::string(((15 << 20) - text.size()) & ~size_t{1}, 'a') + "\n";
  ASSERT_TRUE(ParseRegistryStore(text));
  std::ofstream(store, std::ios::binary) << text;

  const auto startAndClose = [&] {
    if (!LimitMemoryTo(4 << 20)) return false;
    CreateForm();
    const bool small = form->SmallFontCommand.Checked();
    form->LargeFontCommand.UserClick();
    form->Close();
    LiftMemoryLimit();
    return small && boxes.shown.empty() && fs::file_size(store) == text.size() &&
           !fs::exists(store.string() + ".unreadable");
  };
  // A fresh run of the test program repeats the test up to here: no memory freed by earlier
  // tests lies in its heap to widen the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(startAndClose() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Describe(store), "file: " + text);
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
        UnwritableCase{"StoreFolderIsAFile",
                       [](const fs::path& configHome) {
                         fs::create_directories(configHome);
                         std::ofstream(configHome / "tolvane95-edit") << "a file, not a folder";
                       }}),
    CaseName<UnwritableCase>);

TEST_F(SettingsTest, EveryWayOfClosingStoresTheSettings) {
  const std::vector<std::pair<const char*, void (*)(EditorForm&)>> ways = {
      {"File > Exit", [](EditorForm& f) { f.ExitCommand.UserClick(); }},
      {"close button", [](EditorForm& f) { f.Close(); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    fs::remove_all(fs::path(places.settingsStore).parent_path());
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

}  // namespace
