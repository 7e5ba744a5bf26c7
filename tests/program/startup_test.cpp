#include "app/startup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/form.h"
#include "platform/application.h"
#include "platform/cp932.h"
#include "support.h"

namespace {

struct RecordingHost : EditorHost {
  void Initialise(TApplication& application) override {
    initialised = true;
    application.SetMessageBoxRunner(&boxes);
    TFileDialog::SetRunner(nullptr);
  }
  void RunMessageLoop(TForm1& form) override {
    shownBeforeLoop = form.Visible();
    title = Application->Title();
    caption = form.Caption();
    if (fail) throw std::runtime_error("no display");
    form.Close();
  }
  bool fail = false;
  bool initialised = false;
  bool shownBeforeLoop = false;
  AnsiString title, caption;
  RecordingMessageBoxes boxes;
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
  EXPECT_EQ(host.title, Sjis("Tolvane for Windows95 エディタ"));
  EXPECT_EQ(host.caption, Sjis("Tolvane for Windows95　エディタ"));
  EXPECT_EQ(Application, nullptr);
  EXPECT_EQ(Form1, nullptr);
}

TEST_F(Startup, ASecondInstanceEndsAtOnceAndSilently) {
  RecordingHost first;
  ASSERT_EQ(RunEditor(first), 0);  // the lock stays held for the life of this process
  RecordingHost second;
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

}  // namespace
