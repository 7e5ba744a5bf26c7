#pragma once

// The main window: a Qt view of the headless form. It makes one widget per control at the
// layout's place, a menu bar from the form's menu, and keeps them in step with the form. Each
// widget, action and submenu bears the name of its control or menu item.

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <memory>
#include <vector>

#include "widgets/controls.h"
#include "widgets/forms.h"

class StatusBarView;

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(TForm& form);
  ~MainWindow() override;

  // The first show, centred on the screen.
  void ShowCentred();
  // Called once when the form has closed (by itself or through the close button).
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

  TForm& Form() const { return form_; }

  void Refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class MenuItemView;
  class Client;

  void BuildControls();
  // What assistive technology calls each field, and how it follows the labels.
  void NameFields();
  void BuildMenu();
  void AddMenuItem(TMenuItem* item, QAction* action, QMenu* menu);
  void ShowHintOf(QAction* action);
  void ApplySize();

  TForm& form_;
  Connection formWatch_;
  Client* client_ = nullptr;
  StatusBarView* statusBar_ = nullptr;
  QHash<const TControl*, QWidget*> widgets_;
  QHash<QAction*, TMenuItem*> items_;
  std::vector<std::unique_ptr<MenuItemView>> menuViews_;
  std::function<void()> onClosed_;
  bool applyingSize_ = false;
  bool closedSeen_ = false;
  bool shownOnce_ = false;
};
