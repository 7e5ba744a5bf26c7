#pragma once

// The real message boxes and file dialogs behind the platform's runner interfaces.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "widgets/application.h"
#include "widgets/dialogs.h"

// "description|pattern[|description|pattern...]" as the old library writes filters, in Qt's
// "description (pattern);;..." form; a pattern list separated by ';' becomes space separated.
QString ToQtFilter(const AnsiString& filter);

class QtMessageBoxRunner : public MessageBoxRunner {
 public:
  // The box is modal to this window (none: to the application).
  void SetParent(QWidget* parent) { parent_ = parent; }
  int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) override;

 private:
  QPointer<QWidget> parent_;
};

class QtFileDialogRunner : public FileDialogRunner {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  std::optional<AnsiString> Run(const FileDialogRequest& request) override;

 private:
  QPointer<QWidget> parent_;
};
