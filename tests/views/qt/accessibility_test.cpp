// What assistive technology gets from the window, through Qt's accessibility interfaces (the
// ones the AT-SPI bridge serves), offscreen: names and roles found by walking the tree from the
// window, names that follow the item rows, the weekday and the status bar, and the focus while
// tabbing. The AT-SPI test reads the same through the real bus.

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <set>
#include <vector>

#include "form/editor_form.h"
#include "form/startup.h"
#include "views/qt/main_window.h"
#include "gui_support.h"
#include "widgets/application.h"
#include "widgets/dialogs.h"

namespace {

// Every interface below `root`, depth first.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    if (!child) continue;
    visit(child);
    Walk(child, visit);
  }
}

// The interface of `widget` as found from the window, not asked for directly.
QAccessibleInterface* FoundFromWindow(QWidget* window, QObject* widget) {
  QAccessibleInterface* found = nullptr;
  Walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface* iface) {
    if (iface->object() == widget) found = iface;
  });
  return found;
}

QString Name(QAccessibleInterface* iface) {
  return iface ? iface->text(QAccessible::Name) : QStringLiteral("(not found)");
}

const QStringList kHeroines = {"ミルネ", "カリサ", "トヴァ", "ネリエ", "フルナ", "ベスカ", "ユラン",
                               "オルテ", "ピルカ", "マウラ", "エニス", "ソラネ", "ラネア"};

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settings_.isValid());
    KeepSettingsIn(settings_);
    // Opened for reading and writing, as the window does: a copy, not the sample itself.
    QVERIFY(QFile::copy(QStringLiteral(SAMPLES_DIR "/Flag01"), SavePath()));
  }

  // Every edit box and spinner, reached from the window, is named after the label beside it
  // and says under which heading it stands.
  void everyFieldIsNamedAfterItsLabel_data() {
    QTest::addColumn<QString>("pair");  // the pair's name ("Month", "Heroine3"), or the name box
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("month") << "Month"
                           << "月"
                           << "日付";
    QTest::newRow("day") << "Day"
                         << "日"
                         << "日付";
    QTest::newRow("hour") << "Hour"
                          << "時"
                          << "時刻";
    QTest::newRow("minute") << "Minute"
                            << "分"
                            << "時刻";
    QTest::newRow("money") << "Money"
                           << "所持金"
                           << "";
    QTest::newRow("name") << "Name"
                          << "名前"
                          << "";
    for (int k = 0; k < 13; ++k) {
      QTest::addRow("heroine %d", k + 1)
          << QStringLiteral("Heroine%1").arg(k + 1) << kHeroines[k] << "気分値";
    }
    // Before a save is open the item rows show no item: they are named by their place.
    for (int r = 1; r <= 5; ++r) {
      QTest::addRow("item row %d", r)
          << QStringLiteral("Item%1").arg(r) << QStringLiteral("持ち物 %1").arg(r) << "持ち物";
    }
  }

  void everyFieldIsNamedAfterItsLabel() {
    QFETCH(QString, pair);
    QFETCH(QString, name);
    QFETCH(QString, description);
    Editor editor;
    QVERIFY(editor.ShowActive());
    QWidget* window = editor.window.get();

    auto* edit = window->findChild<QWidget*>(pair + QStringLiteral("Edit"));
    QVERIFY(edit);
    QAccessibleInterface* box = FoundFromWindow(window, edit);
    QVERIFY2(box, "the edit box is not in the tree below the window");
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), name);
    QCOMPARE(box->text(QAccessible::Description), description);
    QVERIFY(box->state().focusable);

    // The label beside it says so too: AT-SPI's labelled-by relation.
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    const QString label =
        pair == QLatin1String("Name")               ? QStringLiteral("NameHeading")
        : pair == QLatin1String("Money")            ? QStringLiteral("MoneyHeading")
        : pair.startsWith(QLatin1String("Heroine")) ? QStringLiteral("HeroineLabel") + pair.mid(7)
        : pair.startsWith(QLatin1String("Item"))    ? QStringLiteral("ItemLabel") + pair.mid(4)
                                                    : pair + QStringLiteral("Unit");
    QCOMPARE(labels.first().first->object()->objectName(), label);

    if (pair == QLatin1String("Name")) return;  // the name has no spinner
    auto* spinnerWidget = window->findChild<QWidget*>(pair + QStringLiteral("Spin"));
    QVERIFY(spinnerWidget);
    QAccessibleInterface* spinner = FoundFromWindow(window, spinnerWidget);
    QVERIFY2(spinner, "the spinner is not in the tree below the window");
    QCOMPARE(spinner->role(), QAccessible::SpinBox);
    QCOMPARE(spinner->text(QAccessible::Name), name);
    QCOMPARE(spinner->text(QAccessible::Description), description);
    QCOMPARE(spinner->childCount(), 2);
    QCOMPARE(spinner->child(0)->role(), QAccessible::Button);
    QCOMPARE(Name(spinner->child(0)), QStringLiteral("増やす"));
    QCOMPARE(Name(spinner->child(1)), QStringLiteral("減らす"));
  }

  // Nothing in the window that a user can edit or press is left without a name.
  void nothingEditableOrPressableIsUnnamed() {
    Editor editor;
    QVERIFY(editor.ShowActive());
    QStringList unnamed;
    int edits = 0, spinners = 0;
    Walk(QAccessible::queryAccessibleInterface(editor.window.get()),
         [&](QAccessibleInterface* iface) {
           const QAccessible::Role role = iface->role();
           if (role == QAccessible::EditableText) ++edits;
           if (role == QAccessible::SpinBox) ++spinners;
           const bool acts = role == QAccessible::EditableText || role == QAccessible::SpinBox ||
                             role == QAccessible::Button || role == QAccessible::CheckBox ||
                             role == QAccessible::MenuItem;
           if (acts && !iface->state().invisible && Name(iface).isEmpty()) {
             unnamed << QStringLiteral("%1 (%2)").arg(iface->object()->objectName()).arg(role);
           }
         });
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    QCOMPARE(edits, 24);
    QCOMPARE(spinners, 23);
  }

  // The item rows take the name of the item on view.
  void itemRowNamesFollowTheCategory() {
    Editor editor;
    QVERIFY(editor.ShowActive());
    EditorForm& form = *editor.form;
    QWidget* window = editor.window.get();
    OpenFromCommandLine(form, SavePath().toStdString());
    QVERIFY(form.SaveAsCommand.Enabled());

    const auto names = [&] {
      QStringList shown;
      for (int n = 19; n <= 23; ++n) {
        QWidget* edit = window->findChild<QWidget*>(QStringLiteral("Item%1Edit").arg(n - 18));
        QAccessibleInterface* iface = FoundFromWindow(window, edit);
        shown << (iface->state().invisible ? QStringLiteral("-") : Name(iface));
      }
      return shown;
    };
    QCOMPARE(names(),
             (QStringList{"月夜の詩集", "月夜の小説", "パズルブック", "流行語辞典", "風景写真集"}));

    // Pressed as assistive technology presses it: the category's handler runs.
    QAccessibleInterface* medicine =
        FoundFromWindow(window, editor.Button(form.CategoryButtons[4]));
    QVERIFY(medicine);
    QCOMPARE(medicine->role(), QAccessible::RadioButton);
    QCOMPARE(Name(medicine), QStringLiteral("薬"));
    QVERIFY(!medicine->state().checked);
    QVERIFY(medicine->actionInterface());
    medicine->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(form.CurrentCategory, int16_t{4});
    QVERIFY(medicine->state().checked);
    QVERIFY(!FoundFromWindow(window, editor.Button(form.CategoryButtons[0]))->state().checked);
    QCOMPARE(names(), (QStringList{"喉の薬", "胃の薬", "熱の薬", "-", "-"}));
    QWidget* firstSpinner = window->findChild<QWidget*>(QStringLiteral("Item1Spin"));
    QCOMPARE(Name(FoundFromWindow(window, firstSpinner)), QStringLiteral("喉の薬"));

    QTest::mouseClick(editor.Button(form.CategoryButtons[1]), Qt::LeftButton);
    QCOMPARE(names(), (QStringList{"木彫りのオルゴール", "硝子のオルゴール", "-", "-", "-"}));
  }

  // The weekday label reads its weekday and says what it is; the status bar reads the hint
  // on view, and assistive technology hears of every change.
  void weekdayAndStatusBarAreRead() {
    Editor editor;
    QVERIFY(editor.ShowActive());
    EditorForm& form = *editor.form;
    QWidget* window = editor.window.get();

    QAccessibleInterface* weekday = FoundFromWindow(window, editor.Label(form.WeekdayLabel));
    QVERIFY(weekday);
    QCOMPARE(weekday->role(), QAccessible::StaticText);
    QCOMPARE(weekday->text(QAccessible::Description), QStringLiteral("曜日"));
    OpenFromCommandLine(form, SavePath().toStdString());
    QCOMPARE(Name(weekday), QStringLiteral("（金曜日）"));

    QAccessibleInterface* status = FoundFromWindow(window, editor.Status());
    QVERIFY(status);
    QCOMPARE(status->role(), QAccessible::StatusBar);
    QCOMPARE(Name(status), QString());

    QMenu* file = MenuFor(*editor.window, &form.FileMenu);
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    QCOMPARE(Name(status), QStringLiteral("セーブデータファイルを開きます"));
    QAction* exitAction = ActionFor(*editor.window, &form.ExitCommand);
    QTest::mouseMove(file, file->actionGeometry(exitAction).center());
    QTRY_COMPARE(Name(status), QStringLiteral("プログラムを終了します"));
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    QCOMPARE(Name(status), QString());
  }

  // Tab from the month box: what assistive technology hears, box by box, in the window's
  // tab order (the heroines, the item rows, and the name box last).
  void tabbingFocusesNamedBoxesInTheWindowsOrder() {
    Editor editor;
    QVERIFY(editor.ShowActive());
    EditorForm& form = *editor.form;
    form.Month.Edit.SetFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor.Widget(form.Month.Edit));
    QStringList spoken;
    for (int i = 0; i < 24; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QAccessibleInterface* focused =
          FoundFromWindow(editor.window.get(), QApplication::focusWidget());
      QVERIFY(focused);
      QVERIFY(focused->state().focused);
      spoken << Name(focused);
    }
    QStringList expected{"日", "時", "分", "所持金"};
    expected << kHeroines;
    for (int r = 1; r <= 5; ++r) expected << QStringLiteral("持ち物 %1").arg(r);
    expected << "名前"
             << "月";
    QCOMPARE(spoken, expected);
  }

  void separatorIsASeparator() {
    Editor editor;
    QAccessibleInterface* line =
        FoundFromWindow(editor.window.get(), editor.Widget(editor.form->Divider));
    QVERIFY(line);
    QCOMPARE(line->role(), QAccessible::Separator);
  }

 private:
  QString SavePath() const { return settings_.filePath(QStringLiteral("Flag01")); }
  QTemporaryDir settings_;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
