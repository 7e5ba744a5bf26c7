#include "views/qt/control_views.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <algorithm>

#include "resources/layout.h"
#include "services/cp932.h"
#include "views/qt/text.h"
#include "widgets/forms.h"

namespace {

// A spinner: a spin button, as Windows presents its up-down control.
class SpinnerAccessible : public QAccessibleWidget {
 public:
  explicit SpinnerAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::SpinBox) {}
};

// The separator line is a separator, not an unnamed pane.
class ShapeAccessible : public QAccessibleWidget {
 public:
  explicit ShapeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Separator) {}
};

// The status bar: its name is the text it shows, the hint of the menu entry highlighted.
class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(StatusBarView* bar)
      : QAccessibleWidget(bar, QAccessible::StatusBar) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return static_cast<const StatusBarView*>(widget())->text();
    }
    return QAccessibleWidget::text(kind);
  }
};

// A category button: one of an exclusive group, pressed through assistive technology exactly
// as by a click (Qt's own "toggle" would flip the look without running the category's handler).
class SpeedButtonAccessible : public QAccessibleWidget {
 public:
  explicit SpeedButtonAccessible(SpeedButtonView* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return Button()->text();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->isChecked();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction() && Button()->isEnabled()) Button()->click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  SpeedButtonView* Button() const { return static_cast<SpeedButtonView*>(widget()); }
};

QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
  // Asked once per class from the object's own up; the first answer counts.
  if (auto* bar = dynamic_cast<StatusBarView*>(object)) return new StatusBarAccessible(bar);
  if (auto* spinner = dynamic_cast<SpinnerView*>(object)) return new SpinnerAccessible(spinner);
  if (auto* shape = dynamic_cast<ShapeView*>(object)) return new ShapeAccessible(shape);
  if (auto* button = dynamic_cast<SpeedButtonView*>(object))
    return new SpeedButtonAccessible(button);
  return nullptr;
}

void PlaceAndStyle(QWidget* widget, const TControl& control) {
  widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
  const QFont font = ToQFont(control.Font());
  if (widget->font() != font) widget->setFont(font);
  widget->setHidden(!control.Visible());
}

}  // namespace

Cp932Validator::Cp932Validator(EditBox* box) : QValidator(box), box_(box) {}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  const std::optional<AnsiString> bytes = box_->ProposedBytes(input);
  if (!bytes) return Invalid;
  return box_->Control().AcceptsTyped(*bytes) ? Acceptable : Invalid;
}

EditBox::EditBox(TMaskEdit& control, QWidget* parent) : QLineEdit(parent), control_(control) {
  setObjectName(QString::fromStdString(control.Name()));
  setFocusPolicy(Qt::StrongFocus);
  // Qt keeps two pixels of its own on each side inside the frame's padding; in the layout's
  // 25-pixel boxes three digits and the cursor then no longer fit, and a value typed there
  // scrolls its first digit out of sight. The text starts at the padding and may use a pixel of
  // it after the cursor, as the Win32 view's boxes do.
  setTextMargins(-2, 0, -3, 0);
  // No maxLength of Qt's own: the program writes texts longer than the user may type.
  setValidator(new Cp932Validator(this));
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { UserEdited(text); });
  watch_ = control_.StateChanged.Connect(&EditBox::Refresh, this);
  Refresh();
}

void EditBox::Refresh() {
  PlaceAndStyle(this, control_);
  const bool ime = control_.ImeMode() != TImeMode::Disable;
  if (testAttribute(Qt::WA_InputMethodEnabled) != ime) {
    setAttribute(Qt::WA_InputMethodEnabled, ime);
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
  }
  Show(control_.Text());
}

QString EditBox::Shown() const {
  return QString::fromUtf16(shown_.Text().data(), static_cast<qsizetype>(shown_.Text().size()));
}

void EditBox::Show(const AnsiString& bytes) {
  if (bytes == shown_.Bytes() && text() == Shown()) return;
  shown_.Show(bytes);
  const QString shown = Shown();
  if (text() == shown) return;
  // Where the user is typing, the cursor stays where it was; elsewhere the start shows.
  const int cursor = hasFocus() ? cursorPosition() : 0;
  setText(shown);
  setCursorPosition(std::min(cursor, static_cast<int>(shown.size())));
}

std::optional<AnsiString> EditBox::ProposedBytes(const QString& proposed) const {
  return shown_.Proposed(std::u16string_view(reinterpret_cast<const char16_t*>(proposed.utf16()),
                                             static_cast<size_t>(proposed.size())));
}

void EditBox::UserEdited(const QString& text) {
  // The validator has let the text through, so the conversion succeeds.
  const AnsiString bytes = ProposedBytes(text).value_or(Utf8ToCp932Lossy(text.toStdString()));
  // A character that maps one way (U+00A5 -> 0x5C) now shows as what the box holds.
  Show(bytes);
  control_.UserSetText(bytes);
}

void EditBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (TForm* form = control_.Owner()) form->UserFocused(&control_);
}

SpinnerView::SpinnerView(TUpDown& control, QWidget* parent)
    : QWidget(parent), control_(control), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setObjectName(QString::fromStdString(control.Name()));
  setFocusPolicy(Qt::NoFocus);
  const auto setUp = [this](QToolButton* button, Qt::ArrowType arrow, TUDBtnType step) {
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    // Held down, the arrow repeats; the press and every repeat are one step each.
    button->setAutoRepeat(true);
    connect(button, &QAbstractButton::pressed, this, [this, step] { control_.UserStep(step); });
  };
  setUp(up_, Qt::UpArrow, TUDBtnType::Next);
  setUp(down_, Qt::DownArrow, TUDBtnType::Prev);
  up_->setAccessibleName(QStringLiteral("増やす"));
  down_->setAccessibleName(QStringLiteral("減らす"));
  watch_ = control_.StateChanged.Connect(&SpinnerView::Refresh, this);
  Refresh();
}

void SpinnerView::Refresh() { PlaceAndStyle(this, control_); }

void SpinnerView::resizeEvent(QResizeEvent*) {
  const int upper = height() / 2;
  up_->setGeometry(0, 0, width(), upper);
  down_->setGeometry(0, upper, width(), height() - upper);
}

LabelView::LabelView(TLabel& control, QWidget* parent) : QLabel(parent), control_(control) {
  setObjectName(QString::fromStdString(control.Name()));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
  watch_ = control_.StateChanged.Connect(&LabelView::Refresh, this);
  Refresh();
}

void LabelView::Names(QWidget* widget, QString whileEmpty) {
  named_.push_back({widget, std::move(whileEmpty)});
  Refresh();
}

void LabelView::Refresh() {
  PlaceAndStyle(this, control_);
  setText(ToQString(control_.Caption()));
  for (const Named& named : named_) {
    const QString name = text().isEmpty() ? named.whileEmpty : text();
    if (named.widget && named.widget->accessibleName() != name) {
      named.widget->setAccessibleName(name);
    }
  }
  // Opaque labels paint the window's own colour over whatever lies beneath.
  setAutoFillBackground(control_.Opaque());
  setBackgroundRole(QPalette::Window);
  if (control_.AutoSize()) adjustSize();
}

ShapeView::ShapeView(TShape& control, QWidget* parent) : QWidget(parent), control_(control) {
  setObjectName(QString::fromStdString(control.Name()));
  setFocusPolicy(Qt::NoFocus);
  watch_ = control_.StateChanged.Connect(&ShapeView::Refresh, this);
  Refresh();
}

void ShapeView::Refresh() { PlaceAndStyle(this, control_); }

void ShapeView::paintEvent(QPaintEvent*) {
  // A rectangle with a black one-pixel pen and a white brush; one pixel high it is a line.
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

SpeedButtonView::SpeedButtonView(TSpeedButton& control, QWidget* parent)
    : QToolButton(parent), control_(control) {
  setObjectName(QString::fromStdString(control.Name()));
  setFocusPolicy(Qt::NoFocus);
  // Checked is only the pressed look; the control decides whether the button is down.
  setCheckable(true);
  connect(this, &QAbstractButton::clicked, this, [this] {
    control_.UserClick();
    // Qt toggled the look by itself; show what the group really holds.
    Refresh();
  });
  watch_ = control_.StateChanged.Connect(&SpeedButtonView::Refresh, this);
  Refresh();
}

void SpeedButtonView::Refresh() {
  PlaceAndStyle(this, control_);
  setText(ToQString(control_.Caption()));
  setChecked(control_.Down());
}

StatusBarView::StatusBarView(TStatusBar& control, QWidget* parent)
    : QLabel(parent), control_(control) {
  setObjectName(QString::fromStdString(control.Name()));
  setTextFormat(Qt::PlainText);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setIndent(2);
  setFocusPolicy(Qt::NoFocus);
  watch_ = control_.StateChanged.Connect(&StatusBarView::Refresh, this);
  Refresh();
}

void StatusBarView::Refresh() {
  const QFont font = ToQFont(control_.Font());
  if (this->font() != font) setFont(font);
  setHidden(!control_.Visible());
  setText(ToQString(control_.SimpleText()));
  if (parentWidget()) Place(parentWidget()->size());
}

void StatusBarView::Place(QSize clientSize) {
  const int barHeight = control_.Height() > 0 ? control_.Height() : kStatusBarHeight;
  setGeometry(0, clientSize.height() - barHeight, clientSize.width(), barHeight);
}

void InstallAccessibleRoles() {
  static const bool installed = [] {
    QAccessible::installFactory(&AccessibleFor);
    return true;
  }();
  (void)installed;
}
