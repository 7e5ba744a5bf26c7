#include "gui_support.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QtTest>

#include "views/qt/text.h"

Editor::Editor() : application(Places::FromEnvironment()) {
  form = std::make_unique<EditorForm>(application);
  window = std::make_unique<MainWindow>(*form);
}

Editor::~Editor() {
  window.reset();
  form.reset();
}

bool Editor::ShowActive() const {
  form->Show();
  window->ShowCentred();
  return Reactivate();
}

bool Editor::Reactivate() const {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window.get());
}

void KeepSettingsIn(const QTemporaryDir& folder) {
  qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
  qputenv("WINEPREFIX", folder.filePath(QStringLiteral("wine")).toUtf8());
  InstallFontSubstitutions();
  QApplication::setFont(WindowFont());
}

void SendCharacter(QWidget* widget, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

void CommitText(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
