#include "views/qt/qt_host.h"

#include <QEventLoop>
#include <QTimer>

#include "form/editor_form.h"
#include "views/qt/japanese.h"
#include "views/qt/main_window.h"
#include "views/qt/text.h"
#include "widgets/application.h"

QtHost::QtHost(int& argc, char** argv) : argc_(argc), argv_(argv) {}

QtHost::~QtHost() = default;

void QtHost::Initialise(TApplication& application) {
  qtApplication_ = std::make_unique<QApplication>(argc_, argv_);
  // The window closes the loop itself when the form has closed.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own buttons, dialogs, dates and sizes speak the program's language.
  UseJapanese();
  InstallFontSubstitutions();
  QApplication::setFont(WindowFont());

  application.SetMessageBoxRunner(&messageBoxes_);
  application.SetFileDialogRunner(&fileDialogs_);
}

std::vector<std::string> QtHost::Arguments() const {
  // The bytes as given: a file name need not be valid in any encoding.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc_ && argv_[i] != nullptr; ++i) arguments.emplace_back(argv_[i]);
  return arguments;
}

void QtHost::RunMessageLoop(EditorForm& form, const std::function<void()>& whenShown) {
  MainWindow window(form);
  messageBoxes_.SetParent(&window);
  fileDialogs_.SetParent(&window);
  QEventLoop loop;
  window.SetOnClosed([&loop] { loop.quit(); });
  window.ShowCentred();
  // From inside the loop, so that a message box it shows has the visible window as parent.
  if (whenShown && !form.Closed()) QTimer::singleShot(0, &window, whenShown);
  if (!form.Closed()) loop.exec();
  messageBoxes_.SetParent(nullptr);
  fileDialogs_.SetParent(nullptr);
}
