// `tolvane95-edit FILE` as the entry point runs it, offscreen: the real host, window, message
// boxes and loop. One case per process (the single-instance lock lives as long as the process):
//   start_with_file_test CASE SAMPLES_DIR
// CASE is one of: save, japanese-folder, missing, folder, flag-file. Exits 0 when every check held.

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "form/startup.h"
#include "views/qt/main_window.h"
#include "window_parts.h"
#include "views/qt/qt_host.h"
#include "services/cp932.h"

namespace {

const QString kStartCaption = QStringLiteral("Tolvane for Windows95　エディタ");
const QString kOpenedCaption = QStringLiteral("Tolvane for Windows95 ｴﾃﾞｨﾀ ");

QStringList failures;

void Check(bool condition, const QString& what) {
  if (!condition) failures << what;
}

template <typename T>
void CheckEqual(const T& actual, const T& expected, const QString& what) {
  Check(actual == expected, QStringLiteral("%1: \"%2\", expected \"%3\"")
                                .arg(what, QVariant::fromValue(actual).toString(),
                                     QVariant::fromValue(expected).toString()));
}

MainWindow* TheWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<MainWindow*>(widget)) return window;
  }
  return nullptr;
}

// The main form the window shows; none before the window is up.
EditorForm* TheForm() {
  MainWindow* window = TheWindow();
  return window ? dynamic_cast<EditorForm*>(&window->Form()) : nullptr;
}

QString Text(TMaskEdit& control) {
  auto* box = qobject_cast<QLineEdit*>(WidgetFor(*TheWindow(), &control));
  return box ? box->text() : QStringLiteral("(no box)");
}

// What a case expects once the window is up: the box the start shows (none: empty text), and
// then what the window holds.
struct Expectation {
  QString boxText;
  std::function<void()> checkWindow;
};

// The real host, with a script that watches the window from inside its loop: it answers the
// message box the start shows, checks the window, and closes it with its close button.
class ScriptedHost : public QtHost {
 public:
  ScriptedHost(int& argc, char** argv, Expectation expectation)
      : QtHost(argc, argv), expectation_(std::move(expectation)) {}

  void Initialise(TApplication& application) override {
    QtHost::Initialise(application);
    poll_ = std::make_unique<QTimer>();
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { Poll(); });
    poll_->start(10);
    since_.start();
  }

  bool Finished() const { return finished_; }

 private:
  void Poll() {
    MainWindow* window = TheWindow();
    if (since_.elapsed() > 20000) {
      failures << QStringLiteral("gave up waiting");
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      if (window) window->close();
      return;
    }
    if (!window || !window->isVisible() || busy_) return;
    busy_ = true;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // The box of the open at start: over the visible window, in the window's words.
      if (!boxSeen_) {
        boxSeen_ = true;
        CheckEqual(box->text(), expectation_.boxText, QStringLiteral("message box text"));
        CheckEqual(box->windowTitle(), QStringLiteral("エラー"), QStringLiteral("box title"));
        Check(box->parentWidget() == window, QStringLiteral("the box has no window as parent"));
        Check(window->isVisible(), QStringLiteral("the window is not visible under the box"));
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        Check(ok != nullptr, QStringLiteral("no OK button"));
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
      } else {
        failures << QStringLiteral("a second box: ") + box->text();
        box->close();
      }
      busy_ = false;
      return;
    }
    // The open runs from the loop once the window is shown: wait for its box or its caption.
    const bool done = expectation_.boxText.isEmpty()
                          ? window->windowTitle().startsWith(kOpenedCaption)
                          : boxSeen_;
    if (!done) {
      if (since_.elapsed() < 10000) {
        busy_ = false;
        return;
      }
      failures << QStringLiteral("the file was not opened, nor refused with a box");
    }
    if (EditorForm* form = TheForm(); !finished_ && form != nullptr) {
      finished_ = true;
      Check(!form->Closed(), QStringLiteral("the window did not run on"));
      expectation_.checkWindow();
      poll_->stop();
      window->close();  // the close button: the loop ends, settings are stored
    }
    busy_ = false;
  }

  Expectation expectation_;
  std::unique_ptr<QTimer> poll_;
  QElapsedTimer since_;
  bool boxSeen_ = false;
  bool busy_ = false;
  bool finished_ = false;
};

void CheckSampleShown(const QString& path) {
  MainWindow* window = TheWindow();
  CheckEqual(window->windowTitle(), kOpenedCaption + path, QStringLiteral("caption"));
  EditorForm& form = *TheForm();
  CheckEqual(Text(form.Month.Edit), QStringLiteral("2"), QStringLiteral("month"));
  CheckEqual(Text(form.Day.Edit), QStringLiteral("14"), QStringLiteral("day"));
  CheckEqual(Text(form.Hour.Edit), QStringLiteral("16"), QStringLiteral("hour"));
  CheckEqual(Text(form.Minute.Edit), QStringLiteral("45"), QStringLiteral("minute"));
  CheckEqual(Text(form.Money.Edit), QStringLiteral("123400"), QStringLiteral("money"));
  CheckEqual(Text(form.NameEdit), QStringLiteral("ユウキ"), QStringLiteral("name"));
  CheckEqual(Text(form.HeroineFields[0].Edit), QStringLiteral("128"), QStringLiteral("heroine 1"));
  CheckEqual(Text(form.ItemRows[0].Edit), QStringLiteral("3"), QStringLiteral("item row 1"));
  const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
  CheckEqual(QString::fromStdString(Cp932ToUtf8(form.SaveFolder)), folder,
             QStringLiteral("SaveFolder"));
  CheckEqual(QString::fromStdString(Cp932ToUtf8(form.SaveFileName)), QStringLiteral("Flag01"),
             QStringLiteral("SaveFileName"));
  Check(ActionFor(*window, &form.SaveAsCommand)->isEnabled(), QStringLiteral("Save As is disabled"));
  Check(window->focusWidget() == WidgetFor(*window, &form.Month.Edit),
        QStringLiteral("the month box has no focus"));
}

void CheckNothingOpened() {
  MainWindow* window = TheWindow();
  CheckEqual(window->windowTitle(), kStartCaption, QStringLiteral("caption"));
  EditorForm& form = *TheForm();
  Check(!ActionFor(*window, &form.SaveAsCommand)->isEnabled(), QStringLiteral("Save As is enabled"));
  CheckEqual(Text(form.Month.Edit), QString(), QStringLiteral("month"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CASE SAMPLES_DIR\n", argv[0]);
    return 2;
  }
  const QString which = QString::fromUtf8(argv[1]);
  const QString samples = QString::fromUtf8(argv[2]);

  QTemporaryDir home;
  if (!home.isValid()) return 1;
  QDir(home.path()).mkpath(QStringLiteral("runtime"));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("WINEPREFIX", home.filePath(QStringLiteral("wine")).toUtf8());
  const QString folder = home.filePath(QStringLiteral("game"));
  QDir(home.path()).mkpath(QStringLiteral("game/セーブ"));

  // The argument as a user types it, and the full path the window must show for it.
  std::string argument;
  QString fullPath;
  Expectation expectation;
  if (which == QLatin1String("save")) {
    QFile::copy(samples + QStringLiteral("/Flag01"), folder + QStringLiteral("/Flag01"));
    // Relative to the current folder, as a file manager or a shell may pass it.
    QDir::setCurrent(folder);
    argument = "Flag01";
    fullPath = folder + QStringLiteral("/Flag01");
    expectation.checkWindow = [&] { CheckSampleShown(fullPath); };
  } else if (which == QLatin1String("japanese-folder")) {
    fullPath = folder + QStringLiteral("/セーブ/Flag01");
    QFile::copy(samples + QStringLiteral("/Flag01"), fullPath);
    argument = fullPath.toStdString();
    expectation.checkWindow = [&] { CheckSampleShown(fullPath); };
  } else if (which == QLatin1String("missing")) {
    argument = (folder + QStringLiteral("/Flag05")).toStdString();
    expectation.boxText = QStringLiteral("ファイルが開けません");
    expectation.checkWindow = CheckNothingOpened;
  } else if (which == QLatin1String("folder")) {
    argument = folder.toStdString();
    expectation.boxText = QStringLiteral("ファイルが開けません");
    expectation.checkWindow = CheckNothingOpened;
  } else if (which == QLatin1String("flag-file")) {
    QFile::copy(samples + QStringLiteral("/Flag08"), folder + QStringLiteral("/Flag08"));
    argument = (folder + QStringLiteral("/Flag08")).toStdString();
    expectation.boxText = QStringLiteral("データの入ったセーブファイルではありません");
    expectation.checkWindow = CheckNothingOpened;
  } else {
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
    return 2;
  }

  // Qt's own options go first, as a user may give them; Qt takes them out of the command line.
  std::vector<std::string> words = {"tolvane95-edit", "-platform", "offscreen", argument};
  std::vector<char*> editorArgv;
  for (std::string& word : words) editorArgv.push_back(word.data());
  editorArgv.push_back(nullptr);
  int editorArgc = static_cast<int>(words.size());

  int exitCode = -1;
  bool finished = false;
  {
    ScriptedHost host(editorArgc, editorArgv.data(), std::move(expectation));
    exitCode = RunEditor(host);
    finished = host.Finished();
  }
  Check(exitCode == 0, QStringLiteral("exit code %1").arg(exitCode));
  Check(finished, QStringLiteral("the window was never checked"));

  for (const QString& failure : failures) std::fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
  if (!failures.isEmpty()) return 1;
  std::printf("%s: passed\n", argv[1]);
  return 0;
}
