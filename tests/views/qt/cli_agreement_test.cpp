// The window and the command line agree: the same values pasted into the window's boxes
// (offscreen, real widgets and key events) and given to tolvane95-save write the same bytes.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "gui_support.h"
#include "services/cp932.h"
#include "support/fake_dialogs.h"
#include "views/cli/cli.h"
#include "views/qt/main_window.h"
#include "widgets/application.h"
#include "widgets/dialogs.h"

namespace {

// One value as a user gives it: the category button to press first (items only), the box,
// the text, and the same value as the command line names it.
struct Entry {
  TSpeedButton* button;
  TMaskEdit* box;
  QString text;
  std::string assignment;
};

}  // namespace

class CliAgreementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    KeepSettingsIn(temp_);
  }

  void bothFrontEndsWriteTheSameBytes() {
    const QString sample = QStringLiteral(SAMPLES_DIR "/Flag01");
    const QString viaCli = temp_.filePath("Flag01");
    const QString viaWindow = temp_.filePath("Flag02");
    QVERIFY(QFile::copy(sample, viaCli));
    QVERIFY(QFile::copy(sample, viaWindow));

    ScriptedDialogs dialogs;
    RecordingMessageBoxes boxes;
    auto editor = std::make_unique<Editor>();
    editor->application.SetMessageBoxRunner(&boxes);
    editor->application.SetFileDialogRunner(&dialogs);
    QVERIFY(editor->ShowActive());
    MainWindow* window = editor->window.get();

    EditorForm& f = *editor->form;
    // Clamped, wrapped, following the month, in several categories, and the name.
    const std::vector<Entry> entries = {
        {nullptr, &f.Month.Edit, "1", "month=1"},
        {nullptr, &f.Day.Edit, "31", "day=31"},
        {nullptr, &f.Month.Edit, "2", "month=2"},
        {nullptr, &f.Hour.Edit, "99", "hour=99"},
        {nullptr, &f.Minute.Edit, "57", "minute=57"},
        {nullptr, &f.Money.Edit, "98765", "money=98765"},
        {nullptr, &f.NameEdit, QStringLiteral("アキラ"), "name=アキラ"},
        {nullptr, &f.HeroineFields[0].Edit, "300", "heroine1=300"},
        {nullptr, &f.HeroineFields[12].Edit, "000000042", "heroine13=000000042"},
        {&f.CategoryButtons[0], &f.ItemRows[2].Edit, "20", "item3=20"},
        {&f.CategoryButtons[4], &f.ItemRows[0].Edit, "7", "item16=7"},
        {&f.CategoryButtons[6], &f.ItemRows[1].Edit, "9", "item24=9"},
        {&f.CategoryButtons[0], &f.ItemRows[0].Edit, "", "item1="},
    };

    dialogs.answers.push_back(Utf8ToCp932(viaWindow.toStdString()));
    ActionFor(*window, &f.OpenCommand)->trigger();
    QVERIFY(f.SaveAsCommand.Enabled());
    for (const Entry& entry : entries) {
      if (entry.button) {
        QTest::mouseClick(WidgetFor(*window, entry.button), Qt::LeftButton);
      }
      QWidget* box = WidgetFor(*window, entry.box);
      QVERIFY(box);
      box->setFocus();
      // Select everything and paste the new text over it, as one edit.
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QApplication::clipboard()->setText(entry.text);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    dialogs.answers.push_back(Utf8ToCp932(viaWindow.toStdString()));
    ActionFor(*window, &f.SaveAsCommand)->trigger();
    QVERIFY(boxes.shown.empty());

    editor.reset();

    std::vector<std::string> args = {"set", viaCli.toStdString()};
    for (const Entry& entry : entries) args.push_back(entry.assignment);
    std::ostringstream out, err;
    QCOMPARE(RunSaveCli(args, Places::FromEnvironment(), out, err), kExitOk);
    QCOMPARE(QString::fromStdString(err.str()), QString());

    const QByteArray written = ReadAll(viaCli);
    QVERIFY(written != ReadAll(sample));
    QCOMPARE(ReadAll(viaWindow), written);
  }

 private:
  QTemporaryDir temp_;
};

QTEST_MAIN(CliAgreementTest)
#include "cli_agreement_test.moc"
