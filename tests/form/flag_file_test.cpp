#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../services/file_size_limit.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/registry.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFlagCount = 2776;

bool IsFlag(size_t offset) {
  return (offset >= 656 && offset <= 2879) || (offset >= 3088 && offset <= 3127) ||
         (offset >= 3200 && offset <= 3711);
}

// A flag file whose bytes are all neither 0 nor 1, so every byte a rewrite touches shows.
std::vector<uint8_t> FlagFile(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(2 + (i * 7 + 3) % 250);
  const std::string lead("flagini.mes\0", 12);
  for (size_t i = 0; i < lead.size() && i < size; ++i) bytes[i] = static_cast<uint8_t>(lead[i]);
  return bytes;
}

std::vector<uint8_t> WithFlags(std::vector<uint8_t> bytes, uint8_t value) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (IsFlag(i)) bytes[i] = value;
  }
  return bytes;
}

size_t CountDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

class FlagFileTest : public FormTest {
 protected:
  // Runs Music & CG > enable (1) or clear (0), the dialog answered with `path` or cancelled.
  void Rewrite(uint8_t value, const std::optional<std::string>& path) {
    if (path) {
      dialogs.Answer(*path);
    } else {
      dialogs.Cancel();
    }
    (value == 1 ? form->EnableAllCommand : form->ClearAllCommand).UserClick();
  }

  void ExpectOneBox(const char* text, const char* caption, unsigned flags) {
    const std::vector<ShownBox> shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Sjis(text));
    EXPECT_EQ(shown[0].caption, Sjis(caption));
    EXPECT_EQ(shown[0].flags, flags);
  }

  // The folder of a file in the temp folder, as SaveFolder holds it.
  std::string FolderOf(const std::string& path) const {
    return fs::path(path).parent_path().string() + "/";
  }
};

class RewriteTest : public FlagFileTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(RewriteTest, EnableThenClearTouchesExactlyTheFlags) {
  const std::string path = temp.File("Flag08");
  const std::vector<uint8_t> original = FlagFile(GetParam());
  WriteBytes(path, original);

  Rewrite(1, path);
  ExpectOneBox("書き換えました", "Tolvane for Windows95", 0);
  const std::vector<uint8_t> enabled = ReadBytes(path);
  ASSERT_EQ(enabled.size(), original.size());
  EXPECT_EQ(enabled, WithFlags(original, 1));
  EXPECT_EQ(CountDifferences(enabled, original), kFlagCount);

  Rewrite(0, path);
  ExpectOneBox("書き換えました", "Tolvane for Windows95", 0);
  const std::vector<uint8_t> cleared = ReadBytes(path);
  ASSERT_EQ(cleared.size(), original.size());
  EXPECT_EQ(cleared, WithFlags(original, 0));
  EXPECT_EQ(CountDifferences(cleared, original), kFlagCount);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RewriteTest, ::testing::Values(3712, 3713, 8192, 100000));

TEST_F(FlagFileTest, TheDialogAsksForFlag08InSaveFolder) {
  form->SaveFolder = temp.Path().string() + "/";
  const std::string path = temp.File("Flag08");
  WriteBytes(path, FlagFile(3712));
  Rewrite(1, path);

  ASSERT_EQ(dialogs.requests.size(), 1u);
  const FileDialogRequest& request = dialogs.requests[0];
  EXPECT_EQ(request.kind, FileDialogKind::Open);
  EXPECT_EQ(request.filter, Sjis("フラグファイル|Flag08"));
  EXPECT_EQ(request.fileName, "Flag08");
  EXPECT_EQ(request.initialDir, temp.Path().string() + "/");
}

struct OutcomeCase {
  const char* name;
  // Makes the file to choose in `folder` and gives its path; nothing means cancel.
  std::function<std::optional<std::string>(const TempDir& folder)> choose;
  const char* text;  // the one box shown; null: none
  const char* caption;
  unsigned flags;
  bool folderUpdated;  // SaveFolder taken from the chosen path
};

// Test listings name the row instead of dumping its bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

std::optional<std::string> MakeFile(const TempDir& folder, size_t size, fs::perms perms) {
  const std::string path = folder.File("Flag08");
  WriteBytes(path, FlagFile(size));
  fs::permissions(path, perms);
  return path;
}

constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read;

class OutcomeTest : public FlagFileTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Whatever happens, File > Open gets its own filter and preset name back, and a file that was
// not rewritten keeps every byte.
TEST_P(OutcomeTest, ReportsAndPutsTheDialogBack) {
  const OutcomeCase& c = GetParam();
  TempDir other;
  form->SaveFolder = "/srv/saves/";
  form->SaveFileName = "Flag03";
  form->OpenDialog.SetFileName("Flag03");
  const std::optional<std::string> path = c.choose(other);
  // Only plain files are read back: /dev/full would never end.
  const bool plainFile = path && fs::is_regular_file(*path);
  const std::vector<uint8_t> before = plainFile ? ReadBytes(*path) : std::vector<uint8_t>();

  Rewrite(1, path);

  if (c.text) {
    ExpectOneBox(c.text, c.caption, c.flags);
  } else {
    EXPECT_TRUE(TakeBoxes().empty());
  }
  const bool rewritten = c.text && std::string(c.text) == "書き換えました";
  if (plainFile && !rewritten) {
    EXPECT_EQ(ReadBytes(*path), before);
  }
  EXPECT_EQ(form->SaveFolder, c.folderUpdated ? FolderOf(*path) : "/srv/saves/");
  EXPECT_EQ(form->SaveFileName, "Flag03");
  EXPECT_EQ(form->OpenDialog.Filter(), Sjis("セーブデータ|Flag0?"));
  EXPECT_EQ(form->OpenDialog.FileName(), "Flag03");
  EXPECT_EQ(form->OpenDialog.InitialDir(), "/srv/saves/");
  EXPECT_FALSE(form->SaveAsCommand.Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"Rewritten", [](const TempDir& d) { return MakeFile(d, 3712, kReadWrite); },
                    "書き換えました", "Tolvane for Windows95", 0x00, true},
        OutcomeCase{"Cancelled", [](const TempDir&) { return std::nullopt; }, nullptr, nullptr, 0,
                    false},
        OutcomeCase{"Missing",
                    [](const TempDir& d) -> std::optional<std::string> { return d.File("Flag08"); },
                    "ファイルが開けません", "エラー", 0x30, false},
        // Windows' read-only attribute: refused before anything is read, also for root.
        OutcomeCase{"ReadOnly", [](const TempDir& d) { return MakeFile(d, 3712, kReadOnly); },
                    "ファイルが開けません", "エラー", 0x30, false},
        OutcomeCase{
            "Folder",
            [](const TempDir& d) -> std::optional<std::string> { return d.Path().string(); },
            "ファイルが開けません", "エラー", 0x30, false},
        // The file was opened, so its folder is where the dialogs start next.
        OutcomeCase{"OneByteShort", [](const TempDir& d) { return MakeFile(d, 3711, kReadWrite); },
                    "フラグファイルではありません", "エラー", 0x30, true},
        OutcomeCase{"Empty", [](const TempDir& d) { return MakeFile(d, 0, kReadWrite); },
                    "フラグファイルではありません", "エラー", 0x30, true},
        // Long enough, but without the flag file's marker: a save picked by mistake.
        OutcomeCase{"ASave",
                    [](const TempDir& d) -> std::optional<std::string> {
                      std::vector<uint8_t> save = FlagFile(8192);
                      save[0] = 'X';
                      const std::string path = d.File("Flag01");
                      WriteBytes(path, save);
                      return path;
                    },
                    "フラグファイルではありません", "エラー", 0x30, true},
        // A device is never taken for a flag file, nor replaced by one.
        OutcomeCase{"DevFull",
                    [](const TempDir&) -> std::optional<std::string> { return "/dev/full"; },
                    "ファイルが開けません", "エラー", 0x30, false}),
    [](const ::testing::TestParamInfo<OutcomeCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(FlagFileTest, MissingFileIsNotCreated) {
  const std::string path = temp.File("Flag08");
  Rewrite(1, path);
  ExpectOneBox("ファイルが開けません", "エラー", 0x30);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(FlagFileTest, AWriteThatStopsShortIsReportedNotCalledDone) {
  const std::string path = temp.File("Flag08");
  WriteBytes(path, FlagFile(3712));
  ASSERT_TRUE(MakeBackup(places.backupFolder, "Flag08",
                         FlagFile(3712)));  // kept already: only the rewrite is cut
  {
    const FileSizeLimit limit(1024);
    Rewrite(1, path);
  }
  ExpectOneBox("ファイルに書き込めません", "エラー", 0x30);
  EXPECT_EQ(ReadBytes(path), FlagFile(3712));  // not one flag range half rewritten
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) {
      std::istringstream fields(line.substr(7));
      size_t kib = 0;
      fields >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// Far larger than the flag file: refused from its size, with nothing read or allocated.
TEST_F(FlagFileTest, AFileFarTooLargeIsNotTheFlagFileAndIsNotRead) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
  const size_t inUse = AddressSpaceInUse();
  if (inUse == 0) GTEST_SKIP() << "no /proc/self/status";
  const std::string path = temp.File("Flag08");
  WriteBytes(path, FlagFile(3712));
  fs::resize_file(path, 1u << 30);  // sparse: takes no disk space
  form->SaveFolder = "/srv/saves/";

  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  rlimit limit = old;
  limit.rlim_cur = inUse + (256u << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  Rewrite(1, path);
  setrlimit(RLIMIT_AS, &old);

  ExpectOneBox("フラグファイルではありません", "エラー", 0x30);
  EXPECT_EQ(form->SaveFolder, temp.Path().string() + "/");
  EXPECT_EQ(fs::file_size(path), 1u << 30);
}

TEST_F(FlagFileTest, AnotherFolderBecomesTheStartingFolderAndIsStored) {
  TempDir other;
  const std::string path = other.File("Flag08");
  WriteBytes(path, FlagFile(3712));
  form->SaveFolder = temp.Path().string() + "/";

  Rewrite(1, path);
  EXPECT_EQ(form->SaveFolder, FolderOf(path));
  Rewrite(0, std::nullopt);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].initialDir, FolderOf(path));

  form->Close();
  form.reset();
  CreateForm();
  EXPECT_EQ(form->SaveFolder, FolderOf(path));
}

// The state a user could see or save: every control, the menu, the save image and the names.
std::string Snapshot(EditorForm& form) {
  std::ostringstream out;
  out << form.Caption() << '|' << form.SaveFileName << '|' << form.Image.Size() << '|'
      << form.SaveLoaded << form.ItemRowsLive << '|' << form.CurrentCategory << '|'
      << form.WeekdayValue << '|' << form.SaveDialog.Filter() << '|' << form.SaveDialog.FileName()
      << '|';
  for (const uint8_t b : form.Image.Bytes()) out << static_cast<int>(b) << ',';
  for (TControl* control : form.Controls()) {
    out << '\n' << control->Name() << '=';
    if (auto* edit = dynamic_cast<TMaskEdit*>(control)) out << edit->Text();
    if (auto* spinner = dynamic_cast<TUpDown*>(control)) out << spinner->Position();
    if (auto* label = dynamic_cast<TLabel*>(control)) out << label->Caption();
    if (auto* button = dynamic_cast<TSpeedButton*>(control)) out << button->Down();
  }
  for (TMenuItem* item : form.MenuItems()) {
    out << '\n' << item->Name() << '=' << item->Enabled() << item->Checked();
  }
  return out.str();
}

TEST_F(FlagFileTest, AnOpenSaveIsLeftAsItWas) {
  const std::string savePath = temp.File("Flag01");
  WriteBytes(savePath, SaveBuilder(8192, 0x22).Bytes());
  Open(savePath);
  // Held as File > Open leaves it: the rewrites below must not touch any of it.
  ASSERT_TRUE(TakeBoxes().empty());
  ASSERT_TRUE(form->SaveAsCommand.Enabled());
  ASSERT_EQ(form->Image.Bytes(), SaveBuilder(8192, 0x22).Bytes());
  const std::string before = Snapshot(*form);
  const std::string flagPath = temp.File("Flag08");
  WriteBytes(flagPath, FlagFile(4000));

  Rewrite(1, flagPath);
  ExpectOneBox("書き換えました", "Tolvane for Windows95", 0);
  Rewrite(0, std::nullopt);
  Rewrite(1, temp.File("missing"));
  ExpectOneBox("ファイルが開けません", "エラー", 0x30);

  EXPECT_EQ(Snapshot(*form), before);
  EXPECT_TRUE(form->SaveAsCommand.Enabled());
  EXPECT_EQ(ReadBytes(savePath), SaveBuilder(8192, 0x22).Bytes());
}

TEST_F(FlagFileTest, WithNoSaveOpenNothingComesToHoldOne) {
  const std::string path = temp.File("Flag08");
  WriteBytes(path, FlagFile(3712));
  const std::string before = Snapshot(*form);
  Rewrite(1, path);
  ExpectOneBox("書き換えました", "Tolvane for Windows95", 0);
  EXPECT_EQ(Snapshot(*form), before);
  EXPECT_FALSE(form->SaveAsCommand.Enabled());
  EXPECT_TRUE(form->Image.Empty());
}

}  // namespace
