// The file dialogs speak Japanese whatever LANG says (CTest runs this under LANG=C and under
// LANG=en_US.UTF-8): headers, types, sizes, dates, buttons, menus and tips. Offscreen.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <optional>

#include "views/qt/dialog_runners.h"
#include "views/qt/japanese.h"
#include "services/cp932.h"

namespace {

// What the dialog showed, read from inside its own loop once its folder had been listed.
struct Shown {
  QStringList headers;
  QHash<QString, QStringList> rows;  // by name: size, type, date
  QStringList texts;                 // every other word on it, menus and tips included
};

void AddText(QStringList& texts, const QString& text) {
  if (!text.isEmpty()) texts << text;
}

Shown Read(QFileDialog* dialog) {
  Shown shown;
  auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!details) return shown;
  QAbstractItemModel* model = details->model();
  for (int column = 0; column < model->columnCount(details->rootIndex()); ++column) {
    if (!details->isColumnHidden(column)) {
      shown.headers << model->headerData(column, Qt::Horizontal).toString();
    }
  }
  for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
    QStringList cells;
    for (int column = 1; column < 4; ++column) {
      cells << model->index(row, column, details->rootIndex()).data().toString();
    }
    shown.rows.insert(model->index(row, 0, details->rootIndex()).data().toString(), cells);
  }
  AddText(shown.texts, dialog->windowTitle());
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    AddText(shown.texts, widget->toolTip());
    AddText(shown.texts, widget->accessibleName());
    if (!widget->isVisibleTo(dialog)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) AddText(shown.texts, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) AddText(shown.texts, button->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      for (int i = 0; i < combo->count(); ++i) AddText(shown.texts, combo->itemText(i));
    }
  }
  // The sidebar's places.
  if (auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"))) {
    for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
      AddText(shown.texts, sidebar->model()->index(row, 0).data().toString());
    }
  }
  // The context menu's entries and the tool buttons' actions.
  for (QAction* action : dialog->findChildren<QAction*>()) {
    AddText(shown.texts, action->text());
    AddText(shown.texts, action->toolTip());
  }
  return shown;
}

// Words of two or more Latin letters left once the names of files, folders and the filter's
// pattern are taken out: English the dialog should not show.
QStringList EnglishIn(const QStringList& texts, const QStringList& names) {
  static const QRegularExpression kWord(QStringLiteral("[A-Za-z]{2,}"));
  QStringList english;
  for (QString text : texts) {
    for (const QString& name : names) text.remove(name);
    for (const QRegularExpressionMatch& match : kWord.globalMatch(text)) {
      english << QStringLiteral("\"%1\" in \"%2\"").arg(match.captured(), text);
    }
  }
  return english;
}

}  // namespace

class JapaneseDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Whatever the environment says, as the editor's host does.
    qInfo("LANG=%s LC_ALL=%s", qgetenv("LANG").constData(), qgetenv("LC_ALL").constData());
    UseJapanese();
  }

  void fileDialogsShowNoEnglish_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
  }

  void fileDialogsShowNoEnglish() {
    QFETCH(bool, save);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("サブフォルダ")));
    QFile file(dir.filePath(QStringLiteral("Flag01")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(8192, '\0')) == 8192);
    QVERIFY(file.flush());  // else the write at close would stamp its own time
    const QDateTime modified(QDate(2024, 3, 5), QTime(14, 30));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    FileDialogRequest request;
    request.kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.filter = Sjis("セーブデータ|Flag0?");
    request.initialDir = Utf8ToCp932Lossy(dir.path().toStdString()) + "/";

    std::optional<Shown> shown;
    bool listed = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || shown) return;
      poll.stop();
      // The folder is listed by a thread of Qt's; wait for both entries with their details.
      listed = QTest::qWaitFor(
          [&] {
            const Shown now = Read(dialog);
            return now.rows.value(QStringLiteral("Flag01")).value(2).size() > 0 &&
                   now.rows.value(QStringLiteral("サブフォルダ")).value(1).size() > 0;
          },
          10000);
      shown = Read(dialog);
      dialog->reject();
    });
    poll.start(10);
    QtFileDialogRunner runner;
    QVERIFY(!runner.Run(request));
    QVERIFY(shown);
    QVERIFY(listed);

    QCOMPARE(shown->headers, (QStringList{QStringLiteral("名前"), QStringLiteral("サイズ"),
                                          QStringLiteral("タイプ"), QStringLiteral("更新日")}));
    const QStringList folder = shown->rows.value(QStringLiteral("サブフォルダ"));
    QCOMPARE(folder.value(0), QString());  // a folder has no size
    QCOMPARE(folder.value(1), QStringLiteral("フォルダ"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"))
                 .match(folder.value(2))
                 .hasMatch(),
             qPrintable(folder.value(2)));
    const QStringList flag01 = shown->rows.value(QStringLiteral("Flag01"));
    QCOMPARE(flag01.value(0), QStringLiteral("8.00 KiB"));
    QCOMPARE(flag01.value(2), QStringLiteral("2024/03/05 14:30"));

    QStringList names{QStringLiteral("Flag01"), QStringLiteral("Flag0?"), dir.path(),
                      QDir::home().dirName(), QDir::rootPath()};
    // Sizes keep their unit symbols, as on a Japanese desktop.
    names << QStringLiteral("KiB");
    const QStringList english = EnglishIn(shown->texts + shown->headers + flag01 + folder, names);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
  }
};

QTEST_MAIN(JapaneseDialogTest)
#include "japanese_dialog_test.moc"
