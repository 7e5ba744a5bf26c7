#pragma once

// Scaffolding shared by the window's tests: the editor as the entry point builds it, the kinds
// of input a Japanese keyboard and an input method send, and settings kept out of the way.

#include <QByteArray>
#include <QLabel>
#include <QString>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "form/editor_form.h"
#include "views/qt/control_views.h"
#include "views/qt/main_window.h"
#include "window_parts.h"
#include "widgets/application.h"

// One editor as the entry point builds it: the application object (places from the
// environment), the main form and its window.
// Dialogs and message boxes are whatever runners a test installs.
struct Editor {
  TApplication application;
  std::unique_ptr<EditorForm> form;
  std::unique_ptr<MainWindow> window;

  Editor();
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Shows the window as the entry point does before its loop, and waits until it is active.
  bool ShowActive() const;
  // After a modal window has gone, the user is back in the main window.
  bool Reactivate() const;

  QWidget* Widget(TControl& control) const { return WidgetFor(*window, &control); }
  EditBox* Edit(TMaskEdit& control) const { return dynamic_cast<EditBox*>(Widget(control)); }
  QLabel* Label(TLabel& control) const { return dynamic_cast<QLabel*>(Widget(control)); }
  SpinnerView* Spinner(TUpDown& control) const {
    return dynamic_cast<SpinnerView*>(Widget(control));
  }
  QToolButton* Button(TSpeedButton& control) const {
    return dynamic_cast<QToolButton*>(Widget(control));
  }
  QLabel* Status() const { return dynamic_cast<QLabel*>(Widget(form->StatusBar)); }
};

// The form reads and writes its settings and looks for the game in a Wine prefix: both go
// into `folder`. Also sets the window's fonts as the entry point does.
void KeepSettingsIn(const QTemporaryDir& folder);

// A key whose event carries a character no key code names, as a Japanese keyboard sends.
void SendCharacter(QWidget* widget, const QString& text);
// What an input method hands over when the user confirms a conversion.
void CommitText(QWidget* widget, const QString& text);

QByteArray ReadAll(const QString& path);
