// The Qt window over the headless form: real widgets, real key and mouse events, offscreen.

#include "views/qt/main_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "form/editor_form.h"
#include "views/qt/control_views.h"
#include "views/qt/dialog_runners.h"
#include "views/qt/text.h"
#include "gui_support.h"
#include "widgets/application.h"
#include "services/cp932.h"

namespace {

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// An edit box with the typing limits of a field of the form but no field rule behind it, to
// see what the view alone lets through.
struct BareEdit {
  explicit BareEdit(const TMaskEdit& like) {
    control.SetMaxLength(like.MaxLength());
    control.SetImeMode(like.ImeMode());
    box = new EditBox(control, &parent);
  }
  TApplication application;
  TForm form{application};
  TMaskEdit control{&form, "BareEdit"};
  QWidget parent;
  EditBox* box = nullptr;
};
QByteArray SjisBytes(const char* utf8) { return Bytes(Sjis(utf8)); }

// Runs `handle` on the first modal widget that appears (a message box or dialog shown by
// exec()), from inside its own event loop. Gives up, closing whatever is modal, after a while
// so that a box that never closes fails the test instead of hanging it.
class ModalHandler {
 public:
  explicit ModalHandler(std::function<void(QWidget*)> handle) : handle_(std::move(handle)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || handled_) return;
      handled_ = true;
      poll_.stop();
      handle_(modal);
    });
    QObject::connect(&giveUp_, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    poll_.start(10);
    giveUp_.setSingleShot(true);
    giveUp_.start(10000);
  }
  bool Handled() const { return handled_; }

 private:
  std::function<void(QWidget*)> handle_;
  QTimer poll_;
  QTimer giveUp_;
  bool handled_ = false;
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The form reads and writes its settings; keep them away from the real ones.
    QVERIFY(settings_.isValid());
    KeepSettingsIn(settings_);
  }

  void typedDigitsReachTheControl() {
    Editor editor;
    TMaskEdit& month = editor.form->Month.Edit;
    QList<QByteArray> seen;
    const Connection watch = month.OnChange.Connect([&](TObject*) { seen << Bytes(month.Text()); });
    EditBox* box = editor.Edit(month);
    QVERIFY(box);
    QTest::keyClicks(box, "12");
    QCOMPARE(Bytes(month.Text()), QByteArray("12"));
    QCOMPARE(seen, (QList<QByteArray>{"1", "12"}));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(Bytes(month.Text()), QByteArray("1"));
  }

  void programTextShowsWithoutEcho() {
    Editor editor;
    TMaskEdit& day = editor.form->Day.Edit;
    int changes = 0;
    const Connection watch = day.OnChange.Connect([&](TObject*) { ++changes; });
    day.SetText("31");
    QCOMPARE(editor.Edit(day)->text(), QStringLiteral("31"));
    QCOMPARE(changes, 1);  // the write itself; showing it raises nothing more
  }

  void typingKeepsWithinMaxLength_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("programText");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("heroine box stops at 3")
        << "Heroine1Edit" << QByteArray() << "1234" << QByteArray("123");
    QTest::newRow("heroine 13 takes 9")
        << "Heroine13Edit" << QByteArray() << "12345678901" << QByteArray("123456789");
    QTest::newRow("money takes 6")
        << "MoneyEdit" << QByteArray() << "1234567" << QByteArray("123456");
    QTest::newRow("longer program text is not cut, nor grown")
        << "Heroine1Edit" << QByteArray("1000") << "5" << QByteArray("1000");
  }

  void typingKeepsWithinMaxLength() {
    QFETCH(QString, control);
    QFETCH(QByteArray, programText);
    QFETCH(QString, keys);
    QFETCH(QByteArray, expected);
    Editor editor;
    auto* field = dynamic_cast<TMaskEdit*>(editor.form->FindControl(control.toStdString()));
    QVERIFY(field);
    BareEdit bare(*field);  // the view alone, without the field's own rule
    TMaskEdit* edit = &bare.control;
    edit->SetText(programText.toStdString());
    EditBox* box = bare.box;
    QCOMPARE(box->text(), QString::fromLatin1(programText));
    box->setFocus();
    box->end(false);
    QTest::keyClicks(box, keys);
    QCOMPARE(Bytes(edit->Text()), expected);
    QCOMPARE(box->text(), QString::fromLatin1(expected));
  }

  // A value typed into one of the narrow boxes, and rewritten there by its rule, shows whole:
  // the box does not scroll its first digit out of sight to make room for the cursor. Run again
  // at 150 % and 200 % (tests/views/qt/CMakeLists.txt), where the font grows by rounding.
  void typedValuesThatFitShowWhole() {
    Editor editor;
    QVERIFY(editor.ShowActive());
    std::vector<TMaskEdit*> boxes = {&editor.form->Month.Edit, &editor.form->Day.Edit,
                                     &editor.form->Hour.Edit, &editor.form->Minute.Edit};
    for (FieldPair& pair : editor.form->HeroineFields) boxes.push_back(&pair.Edit);
    for (TMaskEdit* control : boxes) {
      EditBox* box = editor.Edit(*control);
      QVERIFY(box);
      box->setFocus();
      box->selectAll();
      QTest::keyClicks(box, "300");
      // The box works out how far it scrolls when it paints.
      box->grab();
      const int end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      box->home(false);
      box->grab();
      const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      const int width = box->fontMetrics().horizontalAdvance(box->text());
      QVERIFY2(end - start >= width - 1,
               qPrintable(QStringLiteral("%1 shows \"%2\" scrolled by %3 pixels")
                              .arg(QString::fromStdString(control->Name()), box->text())
                              .arg(width - (end - start))));
    }
  }

  void deletingFromAnOverlongTextIsAllowed() {
    Editor editor;
    BareEdit bare(editor.form->HeroineFields[0].Edit);
    TMaskEdit& heroine = bare.control;
    heroine.SetText("1000");
    EditBox* box = bare.box;
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(Bytes(heroine.Text()), QByteArray("100"));
  }

  void japaneseNameArrivesAsCp932() {
    Editor editor;
    TMaskEdit& name = editor.form->NameEdit;
    EditBox* box = editor.Edit(name);
    QVERIFY(box->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(
        !editor.Edit(editor.form->HeroineFields[0].Edit)->testAttribute(Qt::WA_InputMethodEnabled));

    SendCharacter(box, QStringLiteral("ア"));
    QCOMPARE(Bytes(name.Text()), SjisBytes("ア"));
    CommitText(box, QStringLiteral("名前ｱ"));
    QCOMPARE(Bytes(name.Text()), SjisBytes("ア名前ｱ"));
    // No code page 932 form: refused, and nothing reaches the control.
    CommitText(box, QStringLiteral("😀"));
    SendCharacter(box, QStringLiteral("한"));
    QCOMPARE(Bytes(name.Text()), SjisBytes("ア名前ｱ"));
    QCOMPARE(box->text(), QStringLiteral("ア名前ｱ"));
  }

  void nameLimitCountsCp932Bytes() {
    Editor editor;
    TMaskEdit& name = editor.form->NameEdit;
    EditBox* box = editor.Edit(name);
    CommitText(box, QStringLiteral("あいうえおかきく"));  // 8 characters, 16 bytes
    QCOMPARE(name.Text().size(), size_t{16});
    SendCharacter(box, QStringLiteral("A"));
    CommitText(box, QStringLiteral("け"));
    QCOMPARE(Bytes(name.Text()), SjisBytes("あいうえおかきく"));
    QTest::keyClick(box, Qt::Key_Backspace);
    SendCharacter(box, QStringLiteral("AB"));
    QCOMPARE(Bytes(name.Text()), SjisBytes("あいうえおかきAB"));
  }

  void undecodableNameBytesSurviveEdits() {
    Editor editor;
    TMaskEdit& name = editor.form->NameEdit;
    int changes = 0;
    const Connection watch = name.OnChange.Connect([&](TObject*) { ++changes; });
    name.SetText(
        "\xFF"
        "AB");
    EditBox* box = editor.Edit(name);
    QCOMPARE(box->text(), QStringLiteral(u"\uFFFDAB"));
    QVERIFY(editor.ShowActive());
    box->setFocus();
    QCOMPARE(Bytes(name.Text()), QByteArray("\xFF"
                                            "AB"));  // shown, never written back
    QCOMPARE(changes, 1);
    box->end(false);
    QTest::keyClicks(box, "C");
    QCOMPARE(Bytes(name.Text()), QByteArray("\xFF"
                                            "ABC"));
    box->home(false);
    QTest::keyClick(box, Qt::Key_Delete);  // removes the undecodable byte itself
    QCOMPARE(Bytes(name.Text()), QByteArray("ABC"));
  }

  void arrowClickStepsByIncrement() {
    Editor editor;
    TUpDown& spinner = editor.form->HeroineFields[11].Spin;  // increment 7
    int clicks = 0;
    const Connection watch = spinner.OnClick.Connect([&](TObject*, TUDBtnType) { ++clicks; });
    SpinnerView* view = editor.Spinner(spinner);
    QVERIFY(view);
    QTest::mouseClick(view->UpButton(), Qt::LeftButton);
    QCOMPARE(spinner.Position(), int16_t{7});
    QTest::mouseClick(view->UpButton(), Qt::LeftButton);
    QTest::mouseClick(view->DownButton(), Qt::LeftButton);
    QCOMPARE(spinner.Position(), int16_t{7});
    QCOMPARE(clicks, 3);
    QTest::mouseClick(view->DownButton(), Qt::LeftButton);
    QTest::mouseClick(view->DownButton(), Qt::LeftButton);  // at Min: no step, no click
    QCOMPARE(spinner.Position(), int16_t{0});
    QCOMPARE(clicks, 4);
  }

  void heldArrowRepeats() {
    Editor editor;
    TUpDown& spinner = editor.form->HeroineFields[0].Spin;
    int clicks = 0;
    const Connection watch = spinner.OnClick.Connect([&](TObject*, TUDBtnType) { ++clicks; });
    QVERIFY(editor.ShowActive());
    QToolButton* up = editor.Spinner(spinner)->UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    QTRY_VERIFY(spinner.Position() >= 3);
    QTest::mouseRelease(up, Qt::LeftButton);
    const int16_t released = spinner.Position();
    QCOMPARE(clicks, int{released});  // every repeat is one step
    QTest::qWait(50);
    QCOMPARE(spinner.Position(), released);
  }

  void categoryButtonShowsPressed() {
    Editor editor;
    EditorForm& form = *editor.form;
    int fifthClicks = 0;
    // With no save held the buttons' own handler does nothing.
    const Connection watch =
        form.CategoryButtons[4].OnClick.Connect([&](TObject*) { ++fifthClicks; });
    QToolButton* third = editor.Button(form.CategoryButtons[2]);
    QToolButton* fifth = editor.Button(form.CategoryButtons[4]);
    QCOMPARE(third->text(), QStringLiteral("ｱｲﾃﾑ"));
    QVERIFY(!third->isChecked());

    QTest::mouseClick(third, Qt::LeftButton);
    QVERIFY(form.CategoryButtons[2].Down());
    QVERIFY(third->isChecked());
    QTest::mouseClick(fifth, Qt::LeftButton);
    QVERIFY(fifth->isChecked());
    QVERIFY(!third->isChecked());
    QTest::mouseClick(fifth, Qt::LeftButton);  // pressing the pressed one leaves it down
    QVERIFY(fifth->isChecked());
    QCOMPARE(fifthClicks, 2);

    form.CategoryButtons[0].SetDown(true);  // from code
    QVERIFY(editor.Button(form.CategoryButtons[0])->isChecked());
    QVERIFY(!fifth->isChecked());
    QCOMPARE(fifthClicks, 2);
  }

  void menuHintShowsInStatusBar() {
    Editor editor;
    EditorForm& form = *editor.form;
    QVERIFY(editor.ShowActive());
    QCOMPARE(editor.Status()->text(), QString());

    // Opened from the keyboard, the menu highlights its first entry.
    QMenu* file = MenuFor(*editor.window, &form.FileMenu);
    QTest::keyClick(editor.window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    QCOMPARE(file->activeAction(), ActionFor(*editor.window, &form.OpenCommand));
    QCOMPARE(editor.Status()->text(), QStringLiteral("セーブデータファイルを開きます"));
    QCOMPARE(Bytes(form.StatusBar.SimpleText()), SjisBytes("セーブデータファイルを開きます"));

    // A highlight by the mouse does the same.
    QAction* exitAction = ActionFor(*editor.window, &form.ExitCommand);
    QTest::mouseMove(file, file->actionGeometry(exitAction).center());
    QTRY_COMPARE(editor.Status()->text(), QStringLiteral("プログラムを終了します"));

    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    QCOMPARE(editor.Status()->text(), QString());
    QCOMPARE(Bytes(editor.application.Hint()), QByteArray());
  }

  void menuTitleWithOpenSubmenuShowsItsHint_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::newRow("File has none") << "FileMenu" << QString();
    QTest::newRow("Size") << "SizeMenu"
                          << QStringLiteral("画面プロパティでのフォントサイズを指定します");
    QTest::newRow("Music & CG") << "MusicCgMenu"
                                << QStringLiteral("音楽＆ＣＧモードの指定をします");
  }

  void menuTitleWithOpenSubmenuShowsItsHint() {
    QFETCH(QString, title);
    QFETCH(QString, hint);
    Editor editor;
    TMenuItem* item = editor.form->FindMenuItem(title.toStdString());
    QVERIFY(editor.ShowActive());
    editor.application.SetHint("x");  // something to be replaced
    QMenu* menu = MenuFor(*editor.window, item);
    QMenuBar* bar = editor.window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(editor.Status()->text(), hint);
    menu->close();
    QTRY_COMPARE(editor.Status()->text(), QString());
  }

  void menuMirrorsEnabledAndCheckMarks() {
    Editor editor;
    EditorForm& form = *editor.form;
    QAction* saveAs = ActionFor(*editor.window, &form.SaveAsCommand);
    QAction* small = ActionFor(*editor.window, &form.SmallFontCommand);
    QAction* large = ActionFor(*editor.window, &form.LargeFontCommand);
    QCOMPARE(saveAs->text(), QStringLiteral("名前を付けて保存(&S)..."));
    QVERIFY(!saveAs->isEnabled());
    QVERIFY(small->isCheckable() && small->isChecked());
    QVERIFY(large->isCheckable() && !large->isChecked());
    QVERIFY(!ActionFor(*editor.window, &form.OpenCommand)->isCheckable());
    QVERIFY(saveAs->shortcut().isEmpty());

    form.SaveAsCommand.SetEnabled(true);
    QVERIFY(saveAs->isEnabled());

    // A choice runs the handler; the marks then show what the items hold, not Qt's toggle.
    int smallClicks = 0;
    const Connection watch =
        form.SmallFontCommand.OnClick.Connect([&](TObject*) { ++smallClicks; });
    small->trigger();
    QCOMPARE(smallClicks, 1);
    QVERIFY(small->isChecked());
    large->trigger();
    QVERIFY(large->isChecked());
    QVERIFY(!small->isChecked());
  }

  void aboutShowsTheFiveLineBox() {
    Editor editor;
    QtMessageBoxRunner runner;
    runner.SetParent(editor.window.get());
    editor.application.SetMessageBoxRunner(&runner);
    QVERIFY(editor.ShowActive());

    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::RichText;
    ModalHandler handler([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      buttons = box->standardButtons();
      format = box->textFormat();
      box->button(QMessageBox::Ok)->click();
    });
    QMenuBar* bar = editor.window->menuBar();
    QAction* about = ActionFor(*editor.window, &editor.form->AboutCommand);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(about).center());
    QTRY_VERIFY(handler.Handled());

    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("Tolvane for Windows95 エディタ"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("           Version 0.05a"));
    QCOMPARE(lines[3], QString());
    QVERIFY(lines[4].startsWith(QStringLiteral("     ")) && lines[4].size() > 5);
    QCOMPARE(title, QStringLiteral("Tolvane for Windows95"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(format, Qt::PlainText);
    editor.application.SetMessageBoxRunner(nullptr);
  }

  void messageBoxIconFollowsFlags_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("icon");
    QTest::newRow("error 0x30") << 0x30u << int{QMessageBox::Warning};
    QTest::newRow("exception 0x10") << 0x10u << int{QMessageBox::Critical};
    QTest::newRow("about 0") << 0u << int{QMessageBox::NoIcon};
  }

  void messageBoxIconFollowsFlags() {
    QFETCH(uint, flags);
    QFETCH(int, icon);
    QtMessageBoxRunner runner;
    QString text, title;
    int shownIcon = -1;
    ModalHandler handler([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      text = box->text();
      title = box->windowTitle();
      shownIcon = box->icon();
      box->close();  // closing counts as OK
    });
    QCOMPARE(runner.Show(Sjis("<b>ファイルが開けません</b>"), Sjis("エラー"), flags), kIdOk);
    QVERIFY(handler.Handled());
    QCOMPARE(text, QStringLiteral("<b>ファイルが開けません</b>"));
    QCOMPARE(title, QStringLiteral("エラー"));
    QCOMPARE(shownIcon, icon);
  }

  void fileDialogRunnerAsksAsTheProgramSays_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<QByteArray>("expectedName");
    QTest::newRow("open, missing file")
        << false << QStringLiteral("Flag01") << QByteArray("Flag01");
    QTest::newRow("open, japanese name")
        << false << QStringLiteral("セーブ") << SjisBytes("セーブ");
    QTest::newRow("open, name cp932 cannot hold")
        << false << QStringLiteral("F😀") << QByteArray("F?");
    QTest::newRow("save over an existing file")
        << true << QStringLiteral("Flag02") << QByteArray("Flag02");
  }

  void fileDialogRunnerAsksAsTheProgramSays() {
    QFETCH(bool, save);
    QFETCH(QString, chosenName);
    QFETCH(QByteArray, expectedName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile existing(dir.filePath("Flag02"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QtFileDialogRunner runner;
    FileDialogRequest request;
    request.kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.filter = Sjis("セーブデータ|Flag0?");
    request.initialDir = Utf8ToCp932Lossy(dir.path().toStdString()) + "/";
    request.fileName = "Flag05";

    QStringList filters;
    QString directory, preset;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    bool confirms = true;
    ModalHandler handler([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      filters = dialog->nameFilters();
      directory = dialog->directory().absolutePath();
      preset = dialog->selectedFiles().value(0);
      mode = dialog->fileMode();
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      // What the user types into the dialog's name field.
      auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(nameField);
      nameField->setText(chosenName);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the OK button does
    });
    const std::optional<AnsiString> chosen = runner.Run(request);
    QVERIFY(handler.Handled());
    QCOMPARE(filters, QStringList{QStringLiteral("セーブデータ (Flag0?)")});
    QCOMPARE(directory, QDir(dir.path()).absolutePath());
    QCOMPARE(QFileInfo(preset).fileName(), QStringLiteral("Flag05"));
    QCOMPARE(mode, QFileDialog::AnyFile);
    QVERIFY(!confirms);
    QVERIFY(chosen);
    QCOMPARE(Bytes(*chosen),
             Bytes(Utf8ToCp932Lossy(dir.path().toStdString())) + "/" + expectedName);
  }

  void cancelledFileDialogChoosesNothing() {
    QtFileDialogRunner runner;
    ModalHandler handler([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!runner.Run(FileDialogRequest{}));
    QVERIFY(handler.Handled());
  }

  void captionIsTheWindowTitle() {
    Editor editor;
    QCOMPARE(editor.window->windowTitle(), QStringLiteral("Tolvane for Windows95　エディタ"));
    editor.form->SetCaption(Sjis("/home/ユーザー/Flag01"));
    QCOMPARE(editor.window->windowTitle(), QStringLiteral("/home/ユーザー/Flag01"));
  }

  void onlyEditBoxesTakeFocusInTabOrder() {
    Editor editor;
    EditorForm& form = *editor.form;
    for (TControl* control : form.Controls()) {
      QWidget* widget = WidgetFor(*editor.window, control);
      QVERIFY(widget);
      if (dynamic_cast<TMaskEdit*>(control)) continue;
      QVERIFY2(widget->focusPolicy() == Qt::NoFocus, control->Name().c_str());
      for (QWidget* child : widget->findChildren<QWidget*>()) {
        QVERIFY2(child->focusPolicy() == Qt::NoFocus, control->Name().c_str());
      }
    }

    QVERIFY(editor.ShowActive());
    form.Month.Edit.SetFocus();  // from code
    QTRY_COMPARE(QApplication::focusWidget(), WidgetFor(*editor.window, &form.Month.Edit));
    QStringList visited{QStringLiteral("MonthEdit")};
    for (int i = 0; i < 24; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QString::fromStdString(form.ActiveControl()->Name());
      QCOMPARE(QApplication::focusWidget(), WidgetFor(*editor.window, form.ActiveControl()));
    }
    QStringList expected{"MonthEdit", "DayEdit", "HourEdit", "MinuteEdit", "MoneyEdit"};
    for (int n = 1; n <= 13; ++n) expected << QStringLiteral("Heroine%1Edit").arg(n);
    for (int n = 1; n <= 5; ++n) expected << QStringLiteral("Item%1Edit").arg(n);
    expected << "NameEdit"
             << "MonthEdit";
    QCOMPARE(visited, expected);

    QTest::mouseClick(WidgetFor(*editor.window, &form.HeroineFields[6].Edit), Qt::LeftButton);
    QCOMPARE(form.ActiveControl(), &form.HeroineFields[6].Edit);
  }

  void windowSizeFollowsTheForm() {
    Editor editor;
    EditorForm& form = *editor.form;
    int resizes = 0;
    const Connection watch = form.OnResize.Connect([&](TObject*) { ++resizes; });
    QVERIFY(editor.ShowActive());
    QCOMPARE(editor.window->frameGeometry().size(), QSize(form.Width(), form.Height()));
    QCOMPARE(editor.window->frameGeometry().size(), QSize(400, 400));

    form.UseLargeFont(&form);
    QCOMPARE(editor.window->frameGeometry().size(), QSize(490, 500));
    QWidget* client = ClientArea(*editor.window);
    QLabel* status = editor.Status();
    QCOMPARE(status->geometry(), QRect(0, client->height() - 20, client->width(), 20));

    // A size from outside goes to the form, whose handler puts the mode's size back.
    resizes = 0;
    editor.window->windowHandle()->resize(300, 320);
    QTRY_VERIFY(resizes > 0);
    QTRY_COMPARE(editor.window->frameGeometry().size(), QSize(490, 500));
    QCOMPARE(QSize(form.Width(), form.Height()), QSize(490, 500));
  }

  void closeButtonClosesTheForm() {
    Editor editor;
    int closes = 0;
    bool refuse = true;
    const Connection refusal = editor.form->OnClose.Connect([&](TObject*, TCloseAction& action) {
      ++closes;
      if (refuse) action = TCloseAction::None;
    });
    int loopEnds = 0;
    editor.window->SetOnClosed([&] { ++loopEnds; });
    QVERIFY(editor.ShowActive());

    QVERIFY(!editor.window->close());  // the form said no
    QVERIFY(editor.window->isVisible());
    QCOMPARE(closes, 1);
    refuse = false;
    QVERIFY(editor.window->close());
    QVERIFY(editor.form->Closed());
    QVERIFY(!editor.window->isVisible());
    QCOMPARE(closes, 2);
    QCOMPARE(loopEnds, 1);
  }

  void exitClosesTheWindow() {
    Editor editor;
    int loopEnds = 0;
    editor.window->SetOnClosed([&] { ++loopEnds; });
    QVERIFY(editor.ShowActive());
    ActionFor(*editor.window, &editor.form->ExitCommand)->trigger();
    QVERIFY(editor.form->Closed());
    QVERIFY(!editor.window->isVisible());
    QCOMPARE(loopEnds, 1);
  }

  void controlsUseTheLayoutFonts() {
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")) ||
        !QFontDatabase::families().contains(QStringLiteral("IPAGothic"))) {
      QSKIP("the IPA fonts are not installed");
    }
    Editor editor;
    EditorForm& form = *editor.form;
    const QFontInfo heading(WidgetFor(*editor.window, &form.DateHeading)->font());
    QCOMPARE(heading.family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(heading.pixelSize(), 19);
    QVERIFY(heading.bold());
    const QFontInfo name(editor.Edit(form.NameEdit)->font());
    QCOMPARE(name.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(name.pixelSize(), 11);
  }

  void labelsMirrorTheirControls() {
    Editor editor;
    EditorForm& form = *editor.form;
    auto* weekday = dynamic_cast<QLabel*>(WidgetFor(*editor.window, &form.WeekdayLabel));
    form.WeekdayLabel.SetCaption(Sjis("月曜日 <i>"));
    QCOMPARE(weekday->text(), QStringLiteral("月曜日 <i>"));
    QCOMPARE(weekday->textFormat(), Qt::PlainText);
    QCOMPARE(weekday->size(), weekday->sizeHint());  // auto size
    QCOMPARE(weekday->pos(), QPoint(88, 56));
    QVERIFY(weekday->autoFillBackground());  // opaque
    auto* fixed = dynamic_cast<QLabel*>(WidgetFor(*editor.window, &form.HeroineLabels[0]));
    QCOMPARE(fixed->geometry(), QRect(176, 36, 41, 16));

    form.ItemLabels[0].SetVisible(false);
    QVERIFY(WidgetFor(*editor.window, &form.ItemLabels[0])->isHidden());
  }

 private:
  QTemporaryDir settings_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
