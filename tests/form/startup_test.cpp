#include "form/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "widgets/application.h"
#include "services/cp932.h"
#include "save_helpers.h"
#include "support.h"

namespace {

struct RecordingHost : EditorHost {
  void Initialise(TApplication& application) override {
    initialised = true;
    application.SetMessageBoxRunner(&boxes);
    application.SetFileDialogRunner(&dialogs);
  }
  std::vector<std::string> Arguments() const override { return arguments; }
  void RunMessageLoop(EditorForm& form, const std::function<void()>& whenShown) override {
    loopRan = true;
    shownBeforeLoop = form.Visible();
    title = form.Application().Title();
    caption = form.Caption();
    if (fail) throw std::runtime_error("no display");
    if (whenShown) {
      shownWhenCalled = form.Visible();
      whenShown();
    }
    if (afterShown) afterShown(form);
    form.Close();
  }
  bool fail = false;
  bool initialised = false;
  bool loopRan = false;
  bool shownBeforeLoop = false;
  std::optional<bool> shownWhenCalled;
  std::vector<std::string> arguments;
  std::function<void(EditorForm&)> afterShown;
  AnsiString title, caption;
  RecordingMessageBoxes boxes;
  ScriptedDialogs dialogs;
};

class Startup : public ::testing::Test {
 protected:
  TempDir temp;
  ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", temp.Path().string()};
  ScopedEnv configHome{"XDG_CONFIG_HOME", temp.File("config")};
  ScopedEnv winePrefix{"WINEPREFIX", temp.File("wine")};
};

TEST_F(Startup, ShowsTheWindowWithItsTitleThenRunsTheLoop) {
  RecordingHost host;
  EXPECT_EQ(RunEditor(host), 0);
  EXPECT_TRUE(host.initialised);
  EXPECT_TRUE(host.shownBeforeLoop);
  EXPECT_FALSE(host.shownWhenCalled.has_value());  // no file: nothing to do once shown
  EXPECT_EQ(host.title, Sjis("Tolvane for Windows95 エディタ"));
  EXPECT_EQ(host.caption, Sjis("Tolvane for Windows95　エディタ"));
  EXPECT_TRUE(host.boxes.shown.empty());
  EXPECT_TRUE(host.dialogs.requests.empty());
}

TEST_F(Startup, ASecondInstanceEndsAtOnceAndSilently) {
  RecordingHost first;
  ASSERT_EQ(RunEditor(first), 0);  // the lock stays held for the life of this process
  RecordingHost second;
  second.arguments = {temp.File("Flag01")};
  EXPECT_EQ(RunEditor(second), 0);
  EXPECT_FALSE(second.initialised);
  EXPECT_TRUE(second.boxes.shown.empty());
}

TEST_F(Startup, AnExceptionIsShownWithTheTitleAndTheProgramEndsWithZero) {
  RecordingHost host;
  host.fail = true;
  EXPECT_EQ(RunEditor(host), 0);
  ASSERT_EQ(host.boxes.shown.size(), 1u);
  EXPECT_EQ(host.boxes.shown[0].text, "no display.");
  EXPECT_EQ(host.boxes.shown[0].caption, Sjis("Tolvane for Windows95 エディタ"));
  EXPECT_EQ(host.boxes.shown[0].flags, kMbIconStop);
}

// A file named on the command line is opened once the window is shown, by File > Open with the
// dialog answered: the path made absolute, the caption, folder and name as the dialog gives.
TEST_F(Startup, AFileOnTheCommandLineOpensOnceTheWindowIsShown) {
  const std::filesystem::path folder = temp.Path() / "saves";
  std::filesystem::create_directory(folder);
  WriteBytes((folder / "Flag01").string(), InRangeSave().Bytes());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.Path());

  RecordingHost host;
  host.arguments = {"saves/Flag01"};
  AnsiString caption, saveFolder, saveFileName, month, name;
  bool saveAs = false;
  const FileDialogRunner* runnerAfter = nullptr;
  host.afterShown = [&](EditorForm& form) {
    caption = form.Caption();
    saveFolder = form.SaveFolder;
    saveFileName = form.SaveFileName;
    saveAs = form.SaveAsCommand.Enabled();
    month = form.Month.Edit.Text();
    name = form.NameEdit.Text();
    runnerAfter = form.Application().FileDialogs();
    // File > Open again: the host's own dialogs answer it.
    form.OpenCommand.UserClick();
  };
  const int exitCode = RunEditor(host);
  std::filesystem::current_path(before);

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(host.shownWhenCalled, true);
  EXPECT_TRUE(host.boxes.shown.empty());
  const std::string full = (folder / "Flag01").string();
  EXPECT_EQ(caption, Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + full);
  EXPECT_EQ(saveFolder, folder.string() + "/");
  EXPECT_EQ(saveFileName, "Flag01");
  EXPECT_TRUE(saveAs);
  EXPECT_EQ(month, "3");
  EXPECT_EQ(name, "Rin");
  EXPECT_EQ(runnerAfter, &host.dialogs);
  ASSERT_EQ(host.dialogs.requests.size(), 1u);
  EXPECT_EQ(host.dialogs.requests[0].initialDir, folder.string() + "/");
}

// The same checks and messages as the dialog: a missing file and the flag file are refused in
// the window's words, and the window runs on.
TEST_F(Startup, AFileTheOpenCommandRefusesShowsItsMessageAndTheWindowRunsOn) {
  WriteBytes(temp.File("Flag08"),
             SaveBuilder(64).Text(0, std::string_view("flagini.mes\0", 12)).Bytes());
  struct Case {
    std::string file;
    const char* message;
  };
  const std::vector<Case> cases = {
      {temp.File("Flag05"), "ファイルが開けません"},
      {temp.File("Flag08"), "データの入ったセーブファイルではありません"},
      {"/tmp/w\xe3\x80\x9c"
       "d/Flag01",
       "ファイルが開けません"},  // U+301C: no look-alike
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingHost host;
    host.arguments = {c.file};
    AnsiString caption;
    bool saveAs = true, closed = true;
    host.afterShown = [&](EditorForm& form) {
      caption = form.Caption();
      saveAs = form.SaveAsCommand.Enabled();
      closed = form.Closed();
    };
    // Every case runs in a process of its own: the lock is held for the life of the process.
    const std::string runtime = temp.File("runtime-" + std::to_string(&c - cases.data()));
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ScopedEnv ownRuntime("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(RunEditor(host), 0);
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].text, Sjis(c.message));
    EXPECT_EQ(host.boxes.shown[0].caption, Sjis("エラー"));
    EXPECT_EQ(host.boxes.shown[0].flags, kMbIconExclamation);
    EXPECT_EQ(caption, Sjis("Tolvane for Windows95　エディタ"));
    EXPECT_FALSE(saveAs);
    EXPECT_FALSE(closed);
  }
}

TEST_F(Startup, AUsageErrorIsReportedAndNoWindowIsShown) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bogus"}, {"Flag01", "Flag02"}}) {
    RecordingHost host;
    host.arguments = arguments;
    const std::string runtime = temp.File("runtime-" + arguments[0]);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ScopedEnv ownRuntime("XDG_RUNTIME_DIR", runtime);
    std::ostringstream err;
    EXPECT_EQ(RunEditor(host, err), 2);
    EXPECT_FALSE(host.loopRan);
    EXPECT_NE(err.str().find("tolvane95-edit: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Usage: tolvane95-edit [FILE]"), std::string::npos) << err.str();
  }
}

TEST(EditorArgumentsTest, ParsesOneFileAndNamesWhatItRefuses) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> file;
    bool help;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, false, ""},
      {{"Flag01"}, "Flag01", false, ""},
      {{"/home/ユーザー/セーブ/Flag01"}, "/home/ユーザー/セーブ/Flag01", false, ""},
      {{"-"}, "-", false, ""},  // a file named "-", as a file manager never passes
      {{"--", "-x"}, "-x", false, ""},
      {{"--", "--help"}, "--help", false, ""},
      {{"--help"}, std::nullopt, true, ""},
      {{"Flag01", "-h"}, "Flag01", true, ""},
      {{"--bogus", "Flag01"}, "Flag01", false, "unknown option: --bogus"},
      {{"Flag01", "Flag02"}, "Flag01", false, "only one file can be opened: Flag02"},
  };
  for (const Case& c : cases) {
    const EditorArguments parsed = ParseEditorArguments(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(parsed.file, c.file) << shown;
    EXPECT_EQ(parsed.help, c.help) << shown;
    EXPECT_EQ(parsed.error, c.error) << shown;
  }
}

TEST(EditorArgumentsTest, HelpIsSeenOnTheRawCommandLineBeforeDoubleDash) {
  const char* helpLong[] = {"tolvane95-edit", "-platform", "offscreen", "--help", nullptr};
  const char* helpShort[] = {"tolvane95-edit", "-h", nullptr};
  const char* afterDash[] = {"tolvane95-edit", "--", "--help", nullptr};
  const char* file[] = {"tolvane95-edit", "Flag01", nullptr};
  EXPECT_TRUE(AsksForHelp(4, helpLong));
  EXPECT_TRUE(AsksForHelp(2, helpShort));
  EXPECT_FALSE(AsksForHelp(3, afterDash));
  EXPECT_FALSE(AsksForHelp(2, file));
  EXPECT_FALSE(AsksForHelp(1, file));
}

}  // namespace
