#include "app/startup.h"

#include <exception>

#include "app/form.h"
#include "platform/application.h"
#include "platform/cp932.h"
#include "platform/instance_lock.h"

int RunEditor(EditorHost& host) {
  // Taking the lock is one atomic step, so two starts at the same moment cannot both run.
  if (!AcquireInstanceLock(kInstanceLockName)) return 0;

  TApplication application;
  Application = &application;
  try {
    host.Initialise(application);
    application.SetTitle(Sjis("Tolvane for Windows95 エディタ"));
    TForm1 form;
    Form1 = &form;
    form.Show();
    host.RunMessageLoop(form);
    Form1 = nullptr;
  } catch (const std::exception& e) {
    Form1 = nullptr;
    application.ShowException(e);
  }
  Application = nullptr;
  return 0;
}
