#include "views/qt/japanese.h"

#include <QApplication>
#include <QDateTime>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// Words of Qt 6 that its Japanese translations do not have yet; the file dialog's type column
// shows them. Consulted before Qt's own translations, and only for these.
class MissingQtWords : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (context == nullptr || sourceText == nullptr ||
        std::strcmp(context, "QAbstractFileIconProvider") != 0) {
      return {};
    }
    struct Word {
      const char* english;
      const char* japanese;
    };
    static constexpr Word kWords[] = {
        {"Folder", "フォルダ"},  {"File Folder", "ファイル フォルダ"},
        {"Drive", "ドライブ"},   {"Shortcut", "ショートカット"},
        {"Alias", "エイリアス"}, {"File", "ファイル"},
        {"Unknown", "不明"},
    };
    for (const Word& word : kWords) {
      if (std::strcmp(sourceText, word.english) == 0) return QString::fromUtf8(word.japanese);
    }
    return {};
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

void UseJapanese() {
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* qtWords = new QTranslator(qApp);
  if (qtWords->load(QStringLiteral("qtbase_ja"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(qtWords);
  } else {
    delete qtWords;
  }
  // Installed last, so asked first.
  QApplication::installTranslator(new MissingQtWords(qApp));
}

QVariant DefaultLocaleFileDetails::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
    return QIdentityProxyModel::data(index, role);
  }
  const QModelIndex source = mapToSource(index);
  switch (index.column()) {
    case 1:  // size: none for a folder, as Qt leaves it
      if (files->isDir(source)) break;
      return QLocale().formattedDataSize(files->size(source));
    case 3: {  // date modified
      const QDateTime modified = files->lastModified(source);
      return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
    }
    default:
      break;
  }
  return QIdentityProxyModel::data(index, role);
}
