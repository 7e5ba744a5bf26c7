// A whole session as a user has it, offscreen: the real file dialogs and message boxes, mouse
// clicks on the arrows and buttons, keys typed into the boxes, and the bytes that reach the disk.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "form/editor_form.h"
#include "views/qt/dialog_runners.h"
#include "views/qt/main_window.h"
#include "views/qt/text.h"
#include "gui_support.h"
#include "widgets/application.h"
#include "services/cp932.h"
#include "widgets/dialogs.h"
#include "savefile/save_layout.h"

namespace {

const QString kSamplePath = QStringLiteral(SAMPLES_DIR "/Flag01");

// The editor as the entry point and QtHost put it together, with the real message boxes and
// file dialogs, both modal to the window.
struct DialogEditor : Editor {
  QtMessageBoxRunner messageBoxes;
  QtFileDialogRunner fileDialogs;

  DialogEditor() {
    application.SetMessageBoxRunner(&messageBoxes);
    application.SetFileDialogRunner(&fileDialogs);
    messageBoxes.SetParent(window.get());
    fileDialogs.SetParent(window.get());
  }
  // The window goes first: the runners' parent must not outlive it.
  ~DialogEditor() {
    window.reset();
    form.reset();
  }
};

// A left click at `pos` of `widget`, delivered through its window as the pointer's clicks are,
// so that whatever lies under that point (a spinner's arrow) is what takes it.
void ClickAt(QWidget* widget, QPoint pos) {
  QWindow* handle = widget->window()->windowHandle();
  QTest::mouseClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(widget->mapToGlobal(pos)));
}
void Click(QWidget* widget) { ClickAt(widget, widget->rect().center()); }
QPoint UpperHalf(const QWidget* spinner) { return {spinner->width() / 2, spinner->height() / 4}; }
QPoint LowerHalf(const QWidget* spinner) {
  return {spinner->width() / 2, spinner->height() * 3 / 4};
}

// Clicks into the box and selects its whole text, ready to type over it.
bool SelectAllByClicking(QLineEdit* box) {
  Click(box);
  if (QApplication::focusWidget() != box) return false;
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  return box->selectedText() == box->text();
}

// Replaces the box's text by typing `keys` (ASCII) over its selected text, key by key.
bool TypeOver(QLineEdit* box, const QString& keys) {
  if (!SelectAllByClicking(box)) return false;
  QTest::keyClicks(box, keys);
  return true;
}

// Answers the modal windows one command opens, one step per window in the order they come.
// A step says what is wrong (nothing when all is well) and closes its window. A window no step
// expects, a failed step, or a window still open long after its step, is a failure and is
// closed, so that no exec() waits for ever.
class ModalScript {
 public:
  using Step = std::function<QString(QWidget*)>;
  static constexpr qint64 kGiveUpMs = 10000;

  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(10);
  }

  int StepsDone() const { return static_cast<int>(next_); }
  QString Errors() const { return errors_.join(QStringLiteral("; ")); }

 private:
  static void Dismiss(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }

  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || busy_) return;
    if (modal == current_) {
      if (since_.elapsed() > kGiveUpMs) {
        errors_ << QStringLiteral("a %1 stayed open").arg(modal->metaObject()->className());
        Dismiss(modal);
      }
      return;
    }
    if (modal != arrived_) {
      arrived_ = modal;
      since_.start();
    }
    // The user answers a window once it has come up and taken the keyboard.
    if (!modal->isActiveWindow() && since_.elapsed() < kGiveUpMs) return;
    current_ = modal;
    since_.start();
    if (next_ == steps_.size()) {
      QString what = QString::fromLatin1(modal->metaObject()->className());
      if (auto* box = qobject_cast<QMessageBox*>(modal)) what += QStringLiteral(": ") + box->text();
      errors_ << QStringLiteral("unexpected %1").arg(what);
      Dismiss(modal);
      return;
    }
    busy_ = true;
    const QString error = steps_[next_++](modal);
    busy_ = false;
    if (!error.isEmpty()) {
      errors_ << QStringLiteral("step %1: %2").arg(next_).arg(error);
      if (QApplication::activeModalWidget() == modal) Dismiss(modal);
    }
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  QStringList errors_;
  QPointer<QWidget> arrived_;
  QPointer<QWidget> current_;
  QElapsedTimer since_;
  QTimer poll_;
  bool busy_ = false;
};

QPushButton* AcceptButton(QFileDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  if (!buttons) return nullptr;
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
      return qobject_cast<QPushButton*>(button);
    }
  }
  return nullptr;
}

// The file dialog: checks what it offers, types `typed` (ASCII) over the name unless it is
// empty, and clicks the Open or Save button.
ModalScript::Step FileDialogStep(QFileDialog::AcceptMode mode, QString expectedDir,
                                 QString expectedName, QString typed) {
  return [=](QWidget* modal) -> QString {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      return QStringLiteral("a file dialog was expected, not a %1")
          .arg(modal->metaObject()->className());
    }
    if (dialog->acceptMode() != mode) return QStringLiteral("wrong kind of file dialog");
    if (!expectedDir.isNull() &&
        dialog->directory().absolutePath() != QDir(expectedDir).absolutePath()) {
      return QStringLiteral("opens in %1").arg(dialog->directory().absolutePath());
    }
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameField) return QStringLiteral("no file name field");
    if (!expectedName.isNull() && nameField->text() != expectedName) {
      return QStringLiteral("name field holds \"%1\"").arg(nameField->text());
    }
    if (!typed.isEmpty()) {
      // Typed without focus, the name would lose to the file still selected in the list.
      QTest::mouseClick(nameField, Qt::LeftButton);
      if (!nameField->hasFocus()) return QStringLiteral("the name field took no focus");
      QTest::keyClick(nameField, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(nameField, typed);
      if (nameField->text() != typed) {
        return QStringLiteral("typed name shows as \"%1\"").arg(nameField->text());
      }
    }
    QPushButton* accept = AcceptButton(dialog);
    if (!accept || !accept->isEnabled()) return QStringLiteral("no enabled accept button");
    QTest::mouseClick(accept, Qt::LeftButton);
    if (dialog->isVisible()) return QStringLiteral("the dialog did not accept");
    return {};
  };
}

// The error box: checks its text, icon and title, then clicks OK.
ModalScript::Step ErrorBoxStep(QString expectedText) {
  return [=](QWidget* modal) -> QString {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      return QStringLiteral("a message box was expected, not a %1")
          .arg(modal->metaObject()->className());
    }
    QStringList wrong;
    if (box->text() != expectedText) wrong << QStringLiteral("text \"%1\"").arg(box->text());
    if (box->windowTitle() != QStringLiteral("エラー")) {
      wrong << QStringLiteral("title \"%1\"").arg(box->windowTitle());
    }
    if (box->icon() != QMessageBox::Warning) wrong << QStringLiteral("icon %1").arg(box->icon());
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (!ok) return QStringLiteral("no OK button");
    QTest::mouseClick(ok, Qt::LeftButton);
    if (box->isVisible()) wrong << QStringLiteral("OK did not close it");
    return wrong.join(QStringLiteral(", "));
  };
}

// Writes `value`'s low `field.width` bytes, little-endian, into the expected file.
void Put(QByteArray& bytes, ImageField field, int value) {
  bytes[field.offset] = static_cast<char>(value & 0xFF);
  if (field.width == 2) bytes[field.offset + 1] = static_cast<char>(value >> 8 & 0xFF);
}

QString Differences(const QByteArray& actual, const QByteArray& expected) {
  QStringList at;
  for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    if (i >= actual.size() || i >= expected.size() || actual[i] != expected[i]) {
      at << QStringLiteral("%1: %2 instead of %3")
                .arg(i)
                .arg(i < actual.size() ? static_cast<uint8_t>(actual[i]) : -1)
                .arg(i < expected.size() ? static_cast<uint8_t>(expected[i]) : -1);
    }
  }
  return at.join(QStringLiteral(", "));
}

// File > Open with the whole path typed into the dialog's name field, then back in the window.
// What went wrong, or nothing.
QString OpenThroughTheDialog(DialogEditor& editor, const QString& path) {
  ModalScript script({FileDialogStep(QFileDialog::AcceptOpen, {}, {}, path)});
  ActionFor(*editor.window, &editor.form->OpenCommand)->trigger();
  if (!script.Errors().isEmpty()) return script.Errors();
  if (script.StepsDone() != 1) return QStringLiteral("the open dialog was not answered");
  if (!editor.Reactivate()) return QStringLiteral("the window did not become active again");
  return {};
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The form reads and writes its settings; keep them away from the real ones.
    QVERIFY(settings_.isValid());
    KeepSettingsIn(settings_);
  }

  void openEditAndSaveAsAUserDoes() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Flag01"));
    QVERIFY(QFile::copy(kSamplePath, path));
    const QByteArray sample = ReadAll(path);
    QCOMPARE(sample.size(), qsizetype{8192});

    DialogEditor editor;
    EditorForm& form = *editor.form;
    QVERIFY(editor.ShowActive());

    const QString opened = OpenThroughTheDialog(editor, path);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));

    QCOMPARE(editor.Edit(form.Month.Edit)->text(), QStringLiteral("2"));
    QCOMPARE(editor.Edit(form.Day.Edit)->text(), QStringLiteral("14"));
    QCOMPARE(editor.Label(form.WeekdayLabel)->text(), QStringLiteral("（金曜日）"));
    QCOMPARE(editor.Edit(form.Hour.Edit)->text(), QStringLiteral("16"));
    QCOMPARE(editor.Edit(form.Minute.Edit)->text(), QStringLiteral("45"));
    QCOMPARE(editor.Edit(form.Money.Edit)->text(), QStringLiteral("123400"));
    QCOMPARE(editor.Edit(form.NameEdit)->text(), QStringLiteral("ユウキ"));
    QCOMPARE(editor.Edit(form.HeroineFields[0].Edit)->text(), QStringLiteral("128"));
    QCOMPARE(editor.Edit(form.HeroineFields[11].Edit)->text(), QStringLiteral("255"));
    QCOMPARE(editor.Label(form.ItemLabels[0])->text(), QStringLiteral("月夜の詩集"));
    QCOMPARE(editor.Edit(form.ItemRows[0].Edit)->text(), QStringLiteral("3"));
    QVERIFY(ActionFor(*editor.window, &form.SaveAsCommand)->isEnabled());
    QCOMPARE(editor.window->windowTitle(), QStringLiteral("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);

    // The date: 31 March, then the month's up arrow: April has 30 days.
    QLineEdit* month = editor.Edit(form.Month.Edit);
    QLineEdit* day = editor.Edit(form.Day.Edit);
    QLabel* weekday = editor.Label(form.WeekdayLabel);
    QWidget* monthSpinner = editor.Widget(form.Month.Spin);
    QVERIFY(TypeOver(month, QStringLiteral("3")));
    QVERIFY(TypeOver(day, QStringLiteral("31")));
    QCOMPARE(day->text(), QStringLiteral("31"));
    QCOMPARE(weekday->text(), QStringLiteral("（月曜日）"));
    ClickAt(monthSpinner, UpperHalf(monthSpinner));
    QCOMPARE(month->text(), QStringLiteral("4"));
    QCOMPARE(day->text(), QStringLiteral("30"));
    QCOMPARE(weekday->text(), QStringLiteral("（火曜日）"));
    // Back to March with the down arrow: the day stays, the weekday follows.
    ClickAt(monthSpinner, LowerHalf(monthSpinner));
    QCOMPARE(month->text(), QStringLiteral("3"));
    QCOMPARE(day->text(), QStringLiteral("30"));
    QCOMPARE(weekday->text(), QStringLiteral("（日曜日）"));

    // A heroine value past its range is held to 255.
    QLineEdit* heroine = editor.Edit(form.HeroineFields[0].Edit);
    QVERIFY(TypeOver(heroine, QStringLiteral("300")));
    QCOMPARE(heroine->text(), QStringLiteral("255"));

    // The minute's up arrow goes from 55 round to 0.
    QLineEdit* minute = editor.Edit(form.Minute.Edit);
    QWidget* minuteSpinner = editor.Widget(form.Minute.Spin);
    QVERIFY(TypeOver(minute, QStringLiteral("55")));
    QCOMPARE(minute->text(), QStringLiteral("55"));
    ClickAt(minuteSpinner, UpperHalf(minuteSpinner));
    QCOMPARE(minute->text(), QStringLiteral("0"));

    // Money: the first digit typed over, then one step of 100 with the up arrow.
    QLineEdit* money = editor.Edit(form.Money.Edit);
    Click(money);
    QCOMPARE(QApplication::focusWidget(), money);
    QTest::keyClick(money, Qt::Key_Home);
    QTest::keyClick(money, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(money->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(money, QStringLiteral("9"));
    QCOMPARE(money->text(), QStringLiteral("923400"));
    QWidget* moneySpinner = editor.Widget(form.Money.Spin);
    ClickAt(moneySpinner, UpperHalf(moneySpinner));
    QCOMPARE(money->text(), QStringLiteral("923500"));

    // The name: two keys that carry their character, then an input method's commit.
    QLineEdit* name = editor.Edit(form.NameEdit);
    QVERIFY(SelectAllByClicking(name));
    SendCharacter(name, QStringLiteral("ア"));
    SendCharacter(name, QStringLiteral("キ"));
    CommitText(name, QStringLiteral("ラ君"));
    QCOMPARE(name->text(), QStringLiteral("アキラ君"));
    QCOMPARE(money->text(), QStringLiteral("923500"));  // the name shares the money's rule

    // Items: 薬, two counts (one held to 15); その他, one count; back to 薬, kept.
    Click(editor.Widget(form.CategoryButtons[4]));
    QCOMPARE(editor.Label(form.ItemLabels[0])->text(), QStringLiteral("喉の薬"));
    QCOMPARE(editor.Label(form.ItemLabels[2])->text(), QStringLiteral("熱の薬"));
    QCOMPARE(editor.Edit(form.ItemRows[0].Edit)->text(), QStringLiteral("3"));
    QCOMPARE(editor.Edit(form.ItemRows[2].Edit)->text(), QStringLiteral("0"));
    QVERIFY(editor.Edit(form.ItemRows[3].Edit)->isHidden());
    QVERIFY(TypeOver(editor.Edit(form.ItemRows[0].Edit), QStringLiteral("20")));
    QCOMPARE(editor.Edit(form.ItemRows[0].Edit)->text(), QStringLiteral("15"));
    QVERIFY(TypeOver(editor.Edit(form.ItemRows[2].Edit), QStringLiteral("12")));
    QCOMPARE(editor.Edit(form.ItemRows[2].Edit)->text(), QStringLiteral("12"));

    Click(editor.Widget(form.CategoryButtons[6]));
    QCOMPARE(editor.Label(form.ItemLabels[1])->text(), QStringLiteral("古い鍵"));
    QCOMPARE(editor.Edit(form.ItemRows[1].Edit)->text(), QStringLiteral("1"));
    QVERIFY(TypeOver(editor.Edit(form.ItemRows[1].Edit), QStringLiteral("7")));

    Click(editor.Widget(form.CategoryButtons[4]));
    QCOMPARE(editor.Edit(form.ItemRows[0].Edit)->text(), QStringLiteral("15"));
    QCOMPARE(editor.Edit(form.ItemRows[1].Edit)->text(), QStringLiteral("1"));
    QCOMPARE(editor.Edit(form.ItemRows[2].Edit)->text(), QStringLiteral("12"));

    // File > Save As: the dialog offers the opened file; accepting it writes with no message.
    {
      ModalScript script(
          {FileDialogStep(QFileDialog::AcceptSave, folder.path(), QStringLiteral("Flag01"), {})});
      ActionFor(*editor.window, &form.SaveAsCommand)->trigger();
      QVERIFY2(script.Errors().isEmpty(), qPrintable(script.Errors()));
      QCOMPARE(script.StepsDone(), 1);
    }

    QByteArray expected = sample;
    Put(expected, kSaveLayout.date, 15 * 100 + 30);  // March follows December: month 15
    Put(expected, kSaveLayout.weekdayWritten, 0);    // Sunday
    Put(expected, kSaveLayout.time, 16 * 100 + 0);
    Put(expected, kSaveLayout.money, 9235);
    Put(expected, HeroineField(kSaveLayout.heroineWritten, 0), 255);
    const QByteArray newName = QByteArray::fromStdString(Sjis("アキラ君"));
    QCOMPARE(newName.size(), qsizetype{8});
    expected.replace(kSaveLayout.name.offset, newName.size(), newName);
    expected[kSaveLayout.name.offset + static_cast<uint32_t>(newName.size())] = '\0';
    Put(expected, kSaveLayout.items[4][0], 15);
    Put(expected, kSaveLayout.items[4][2], 12);
    Put(expected, kSaveLayout.items[6][1], 7);
    QCOMPARE(expected.size(), sample.size());

    const QByteArray written = ReadAll(path);
    QVERIFY2(written == expected, qPrintable(Differences(written, expected)));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Flag01")});
  }

  void saveAsOntoAMissingNameShowsTheError() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Flag01"));
    QVERIFY(QFile::copy(kSamplePath, path));
    const QByteArray sample = ReadAll(path);

    DialogEditor editor;
    EditorForm& form = *editor.form;
    QVERIFY(editor.ShowActive());
    const QString opened = OpenThroughTheDialog(editor, path);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(TypeOver(editor.Edit(form.HeroineFields[0].Edit), QStringLiteral("9")));
    const QString title = editor.window->windowTitle();

    {
      ModalScript script({FileDialogStep(QFileDialog::AcceptSave, folder.path(),
                                         QStringLiteral("Flag01"), QStringLiteral("Flag05")),
                          ErrorBoxStep(QStringLiteral("ファイルが開けません"))});
      ActionFor(*editor.window, &form.SaveAsCommand)->trigger();
      QVERIFY2(script.Errors().isEmpty(), qPrintable(script.Errors()));
      QCOMPARE(script.StepsDone(), 2);
    }

    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Flag01")});
    QCOMPARE(ReadAll(path), sample);
    QVERIFY(ActionFor(*editor.window, &form.SaveAsCommand)->isEnabled());
    QCOMPARE(editor.window->windowTitle(), title);
    QCOMPARE(editor.Edit(form.HeroineFields[0].Edit)->text(), QStringLiteral("9"));
  }

 private:
  QTemporaryDir settings_;
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
