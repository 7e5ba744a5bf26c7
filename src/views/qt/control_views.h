#pragma once

// One Qt widget per headless control. Each mirrors its control, redrawing on the control's
// StateChanged for as long as both live, and hands user input back to the control; none of
// them decides anything itself.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QValidator>
#include <QWidget>
#include <optional>
#include <vector>

#include "widgets/controls.h"
#include "widgets/shown_text.h"

class EditBox;

// Lets through only what the edit box's control accepts from the user: text that code page
// 932 can hold and that keeps within MaxLength (counted in bytes).
class Cp932Validator : public QValidator {
 public:
  Cp932Validator(EditBox* box);
  State validate(QString& input, int& pos) const override;

 private:
  EditBox* box_;
};

class EditBox : public QLineEdit {
 public:
  EditBox(TMaskEdit& control, QWidget* parent);
  TMaskEdit& Control() const { return control_; }
  void Refresh();

  // The bytes the edit box would hold if the user turned its text into `proposed`. The parts
  // the user left alone keep their exact bytes, even where they are not valid code page 932
  // and only show as U+FFFD; nothing if the changed part has a character without a code page
  // 932 form.
  std::optional<AnsiString> ProposedBytes(const QString& proposed) const;

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The text shown, as Qt holds it.
  QString Shown() const;
  void Show(const AnsiString& bytes);
  void UserEdited(const QString& text);

  TMaskEdit& control_;
  Connection watch_;
  ShownText shown_;
};

// Assistive technology sees a spin button (as Windows shows its up-down control) with two
// buttons, 増やす and 減らす; its name is the one of the field it steps.
class SpinnerView : public QWidget {
 public:
  SpinnerView(TUpDown& control, QWidget* parent);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  void Refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TUpDown& control_;
  Connection watch_;
  QToolButton* up_;
  QToolButton* down_;
};

class LabelView : public QLabel {
 public:
  LabelView(TLabel& control, QWidget* parent);
  void Refresh();

  // Assistive technology names `widget` after this label's caption, and keeps doing so as the
  // caption changes; `whileEmpty` names it while the caption is empty.
  void Names(QWidget* widget, QString whileEmpty);

 private:
  struct Named {
    QPointer<QWidget> widget;
    QString whileEmpty;
  };
  TLabel& control_;
  Connection watch_;
  std::vector<Named> named_;
};

class ShapeView : public QWidget {
 public:
  ShapeView(TShape& control, QWidget* parent);
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TShape& control_;
  Connection watch_;
};

class SpeedButtonView : public QToolButton {
 public:
  SpeedButtonView(TSpeedButton& control, QWidget* parent);
  void Refresh();

 private:
  TSpeedButton& control_;
  Connection watch_;
};

// A status bar in simple mode: one text across the bottom edge of the client area. Assistive
// technology sees a status bar whose name is the text it shows.
class StatusBarView : public QLabel {
 public:
  StatusBarView(TStatusBar& control, QWidget* parent);
  void Refresh();
  // Puts the bar on the bottom edge of a client area of this size.
  void Place(QSize clientSize);

 private:
  TStatusBar& control_;
  Connection watch_;
};

// Gives the views their role for assistive technology where Qt's own would mislead: the
// spinners, the separator line, the category buttons and the status bar. Installed once,
// before the first view.
void InstallAccessibleRoles();
