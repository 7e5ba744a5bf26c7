// The yardstick for the editor's start-up time and memory: a bare Qt window with as many
// widgets of the same kinds as the editor's window (24 edit boxes, 23 spinners of two arrow
// buttons each, 29 labels, a line, 7 tool buttons, a status bar, the same menu bar), the same
// size and fonts, and no program behind it. Timed by the same first-paint hook.

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void AddSpinner(QWidget* parent, int x, int y) {
  auto* spinner = new QWidget(parent);
  spinner->setGeometry(x, y, 15, 21);
  ArrowButton(spinner, Qt::UpArrow)->setGeometry(0, 0, 15, 10);
  ArrowButton(spinner, Qt::DownArrow)->setGeometry(0, 10, 15, 11);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont::insertSubstitutions(QStringLiteral("Window"),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic")});
  QFont font(QStringLiteral("Window"));
  font.setPixelSize(12);
  QApplication::setFont(font);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tolvane for Windows95　エディタ"));
  window.resize(400, 400);

  auto* bar = new QMenuBar(&window);
  bar->setNativeMenuBar(false);
  window.setMenuBar(bar);
  QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(QStringLiteral("開く(&O)..."));
  file->addAction(QStringLiteral("名前を付けて保存(&A)..."));
  file->addSeparator();
  file->addAction(QStringLiteral("終了(&X)"));
  QMenu* size = bar->addMenu(QStringLiteral("サイズ(&S)"));
  size->addAction(QStringLiteral("小さいフォント"))->setCheckable(true);
  size->addAction(QStringLiteral("大きいフォント"))->setCheckable(true);
  QMenu* flags = bar->addMenu(QStringLiteral("音楽＆ＣＧの指定(&M)"));
  flags->addAction(QStringLiteral("使用可能にする(&N)..."));
  flags->addAction(QStringLiteral("クリア(&C)..."));
  bar->addAction(QStringLiteral("バージョン情報(&A)"));

  auto* client = new QWidget(&window);
  window.setCentralWidget(client);
  static const char* const kNames[] = {"ミルネ", "カリサ", "トヴァ", "ネリエ", "フルナ",
                                       "ベスカ", "ユラン", "オルテ", "ピルカ", "マウラ",
                                       "エニス", "ソラネ", "ラネア"};
  // 23 pairs: a label, an edit box and a spinner each; six more labels and the name box.
  for (int i = 0; i < 23; ++i) {
    const int x = i < 13 ? 8 : 200;
    const int y = 8 + (i < 13 ? i : i - 13) * 24;
    auto* label = new QLabel(QString::fromUtf8(i < 13 ? kNames[i] : "項目"), client);
    label->setGeometry(x, y + 3, 60, 16);
    auto* edit = new QLineEdit(client);
    edit->setGeometry(x + 64, y, 50, 21);
    AddSpinner(client, x + 114, y);
  }
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(QStringLiteral("（日曜日）"), client);
    label->setGeometry(200, 250 + i * 18, 80, 16);
  }
  auto* name = new QLineEdit(client);
  name->setGeometry(8, 330, 140, 21);
  auto* line = new QFrame(client);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(200, 245, 180, 2);
  static const char* const kCategories[] = {"本", "ｵﾙｺﾞｰﾙ", "ｱｲﾃﾑ", "ｱｸｾｻﾘ", "薬", "ｲﾌｸ", "その他"};
  for (int i = 0; i < 7; ++i) {
    auto* button = new QToolButton(client);
    button->setText(QString::fromUtf8(kCategories[i]));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setGeometry(150 + (i % 4) * 60, 290 + (i / 4) * 24, 58, 22);
  }
  window.statusBar()->showMessage(QStringLiteral("ファイルを開きます"));

  window.show();
  return QApplication::exec();
}
