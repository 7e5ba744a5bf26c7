#include "views/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "views/qt/control_views.h"
#include "views/qt/text.h"
#include "widgets/application.h"
#include "fields/field_table.h"

// The client area below the menu bar; the status bar follows its bottom edge.
class MainWindow::Client : public QWidget {
 public:
  using QWidget::QWidget;
  StatusBarView* statusBar = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (statusBar) statusBar->Place(size());
  }
};

// Mirrors one menu entry: caption (with its '&' access key), enabled state, check mark.
class MainWindow::MenuItemView {
 public:
  MenuItemView(TMenuItem& item, QAction& action) : item_(item), action_(action) {
    // Only the entries that carry check marks get Qt's check box; the others stay plain.
    action_.setCheckable(item_.GroupIndex() != 0 || item_.Checked());
    watch_ = item_.StateChanged.Connect([this] { Refresh(); });
    Refresh();
  }

  void Refresh() {
    action_.setText(ToQString(item_.Caption()));
    action_.setEnabled(item_.Enabled());
    if (item_.Checked()) action_.setCheckable(true);
    if (action_.isCheckable()) action_.setChecked(item_.Checked());
  }

 private:
  TMenuItem& item_;
  QAction& action_;
  Connection watch_;
};

MainWindow::MainWindow(TForm& form) : form_(form) {
  // A fixed-size window with a close button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(WindowFont());
  InstallAccessibleRoles();
  client_ = new Client(this);
  setCentralWidget(client_);
  BuildControls();
  NameFields();
  BuildMenu();
  formWatch_ = form_.StateChanged.Connect([this] { Refresh(); });
  Refresh();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  for (TControl* control : form_.Controls()) {
    QWidget* widget = nullptr;
    if (auto* edit = dynamic_cast<TMaskEdit*>(control)) {
      widget = new EditBox(*edit, client_);
    } else if (auto* spinner = dynamic_cast<TUpDown*>(control)) {
      widget = new SpinnerView(*spinner, client_);
    } else if (auto* label = dynamic_cast<TLabel*>(control)) {
      widget = new LabelView(*label, client_);
    } else if (auto* shape = dynamic_cast<TShape*>(control)) {
      widget = new ShapeView(*shape, client_);
    } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
      widget = new SpeedButtonView(*button, client_);
    } else if (auto* bar = dynamic_cast<TStatusBar*>(control)) {
      statusBar_ = new StatusBarView(*bar, client_);
      client_->statusBar = statusBar_;
      widget = statusBar_;
    }
    if (widget) widgets_.insert(control, widget);
  }
  if (statusBar_) statusBar_->raise();

  const std::vector<TMaskEdit*> stops = form_.TabStops();
  for (size_t i = 1; i < stops.size(); ++i) {
    QWidget::setTabOrder(widgets_.value(stops[i - 1]), widgets_.value(stops[i]));
  }
}

void MainWindow::NameFields() {
  // Each field is named by the label beside it; the heading above says which part it belongs
  // to. Money and the name have a heading of their own as their label.
  for (const FieldRow& row : kFieldTable) {
    const FieldControls controls = FindFieldControls(form_, row);
    auto* caption = dynamic_cast<LabelView*>(widgets_.value(controls.label));
    QWidget* box = widgets_.value(controls.box);
    QWidget* spinner = controls.spinner ? widgets_.value(controls.spinner) : nullptr;
    if (!caption || !box) continue;
    const auto* headingLabel = dynamic_cast<QLabel*>(widgets_.value(controls.heading));
    const QString heading = headingLabel ? headingLabel->text() : QString();
    // An item row shows no name before a save is open: it is then the belongings' row N.
    const QString whileEmpty =
        row.itemRow > 0 ? QStringLiteral("%1 %2").arg(heading).arg(row.itemRow) : heading;
    caption->setBuddy(box);
    for (QWidget* widget : {box, spinner}) {
      if (!widget) continue;
      caption->Names(widget, whileEmpty);
      widget->setAccessibleDescription(heading);
    }
  }
  // Its text is the weekday in brackets; this says what it is.
  if (QWidget* weekday = widgets_.value(form_.FindControl("WeekdayLabel")))
    weekday->setAccessibleDescription(QStringLiteral("曜日"));
}

void MainWindow::BuildMenu() {
  TMainMenu* mainMenu = form_.Menu();
  if (!mainMenu) return;
  auto* bar = new QMenuBar(this);
  // The menu belongs in the window, also on desktops with a global menu bar.
  bar->setNativeMenuBar(false);
  setMenuBar(bar);

  // An entry with children becomes a submenu; a command (also AboutCommand on the bar) an action.
  const auto addEntries = [this](auto* container, TMenuItem* item, auto& self) -> void {
    if (item->Items().empty()) {
      QAction* action = container->addAction(QString());
      AddMenuItem(item, action, nullptr);
      return;
    }
    QMenu* menu = container->addMenu(QString());
    AddMenuItem(item, menu->menuAction(), menu);
    for (TMenuItem* child : item->Items()) self(menu, child, self);
  };
  for (TMenuItem* item : mainMenu->Items()) addEntries(bar, item, addEntries);

  // A title is highlighted by the mouse or the keyboard; outside menu mode a mere pass of the
  // mouse over the bar is no menu selection.
  connect(bar, &QMenuBar::hovered, this, [this, bar](QAction* action) {
    if (QApplication::activePopupWidget() || bar->hasFocus()) ShowHintOf(action);
  });
  bar->installEventFilter(this);
}

void MainWindow::AddMenuItem(TMenuItem* item, QAction* action, QMenu* menu) {
  actions_.insert(item, action);
  items_.insert(action, item);
  auto view = std::make_unique<MenuItemView>(*item, *action);
  MenuItemView* viewPtr = view.get();
  menuViews_.push_back(std::move(view));
  if (menu) {
    menus_.insert(item, menu);
    connect(menu, &QMenu::hovered, this, [this](QAction* entry) { ShowHintOf(entry); });
    // A title with its submenu open shows the title's hint until an entry is highlighted.
    connect(menu, &QMenu::aboutToShow, this, [this, action] { ShowHintOf(action); });
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowHintOf(nullptr); });
    return;
  }
  connect(action, &QAction::triggered, this, [item, viewPtr] {
    item->UserClick();
    // Qt may have toggled the check mark by itself; the entry shows what the item holds.
    viewPtr->Refresh();
  });
}

void MainWindow::ShowHintOf(QAction* action) {
  const TMenuItem* item = action ? items_.value(action) : nullptr;
  form_.UserHighlighted(item);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the bar, or leaving keyboard menu mode, with no menu open ends the selection.
  if (watched == menuBar() &&
      (event->type() == QEvent::Leave || event->type() == QEvent::FocusOut) &&
      !QApplication::activePopupWidget()) {
    ShowHintOf(nullptr);
  }
  return QMainWindow::eventFilter(watched, event);
}

QWidget* MainWindow::WidgetFor(const TControl* control) const { return widgets_.value(control); }
QAction* MainWindow::ActionFor(const TMenuItem* item) const { return actions_.value(item); }
QMenu* MainWindow::MenuFor(const TMenuItem* item) const { return menus_.value(item); }
QWidget* MainWindow::ClientArea() const { return client_; }

void MainWindow::Refresh() {
  QString title = ToQString(form_.Caption());
  // Qt reads "[*]" as the modified mark; doubled, it shows as itself.
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  if (windowTitle() != title) setWindowTitle(title);
  ApplySize();

  if (TControl* active = form_.ActiveControl()) {
    QWidget* widget = widgets_.value(active);
    if (widget && focusWidget() != widget) widget->setFocus(Qt::OtherFocusReason);
  }

  if (form_.Closed()) {
    if (closedSeen_) return;
    closedSeen_ = true;
    hide();
    if (onClosed_) onClosed_();
    return;
  }
  if (shownOnce_) setVisible(form_.Visible());
}

void MainWindow::ShowCentred() {
  shownOnce_ = true;
  ApplySize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The form's size is the outer one, so the frame is centred, not just the client.
    const QRect available = screen->availableGeometry();
    move(available.x() + (available.width() - form_.Width()) / 2,
         available.y() + (available.height() - form_.Height()) / 2);
  }
  if (form_.Visible() && !form_.Closed()) show();
}

void MainWindow::ApplySize() {
  const QSize outer(form_.Width(), form_.Height());
  if (applyingSize_ || outer.isEmpty()) return;
  // The form's size includes the frame and title a window manager draws around us; without
  // one the frame is empty. The menu bar is inside the widget anyway.
  const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
  const QSize inner = (outer - frame).expandedTo(QSize(1, 1));
  if (size() == inner && minimumSize() == inner && maximumSize() == inner) return;
  applyingSize_ = true;
  setFixedSize(inner);
  applyingSize_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  form_.UserClose();
  if (form_.Closed()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (applyingSize_ || !event->spontaneous() || form_.Closed()) return;
  // A size from outside (a window manager, the user): the form decides what comes of it.
  const QSize outer = frameGeometry().size();
  if (outer != QSize(form_.Width(), form_.Height())) {
    form_.UserResized(outer.width(), outer.height());
  }
  ApplySize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // A window manager's frame often arrives with a move; the outer size must stay the form's.
  ApplySize();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  ApplySize();
}
