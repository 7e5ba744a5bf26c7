#include "views/qt/dialog_runners.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTreeView>

#include "views/qt/japanese.h"
#include "views/qt/text.h"
#include "services/cp932.h"

QString ToQtFilter(const AnsiString& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

int QtMessageBoxRunner::Show(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & 0xF0u) {
    case kMbIconStop:
      icon = QMessageBox::Critical;
      break;
    case 0x20u:
      icon = QMessageBox::Question;
      break;
    case kMbIconExclamation:
      icon = QMessageBox::Warning;
      break;
    case 0x40u:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::Ok, parent_.data());
  // The program's texts are never markup (a path may hold '<').
  box.setTextFormat(Qt::PlainText);
  box.exec();
  // Every box of this program offers only OK, and closing it counts as OK as on Windows.
  return kIdOk;
}

std::optional<AnsiString> QtFileDialogRunner::Run(const FileDialogRequest& request) {
  QFileDialog dialog(parent_.data());
  // Qt's own dialog, so that the two promises below hold on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Sizes and dates in the window's language, not the system's.
  dialog.setProxyModel(new DefaultLocaleFileDetails(&dialog));
  // Qt sizes the date column for a short US date; the Japanese one is a little wider.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const QString widest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 8)), QLocale::ShortFormat);
    const QFontMetrics metrics(details->font());
    details->header()->resizeSection(
        3, metrics.horizontalAdvance(widest) + 2 * metrics.averageCharWidth());
  }
  // No must-exist test on open and no overwrite prompt on save: the commands check the file.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                            : QFileDialog::AcceptOpen);
  const QString filter = ToQtFilter(request.filter);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  if (!request.initialDir.empty()) dialog.setDirectory(ToQString(request.initialDir));
  if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // A character code page 932 cannot hold exactly becomes '?', and the path then fails to
  // open instead of naming a look-alike file.
  return PathToCp932(chosen.first().toStdString());
}
