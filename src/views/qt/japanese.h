#pragma once

// Qt's own words, dates and sizes in Japanese, whatever LANG says: the window is Japanese
// throughout, its file dialogs and message boxes included.

#include <QIdentityProxyModel>

// Loads Qt's Japanese translations with the few words they lack, and makes Japanese the
// default locale. Needs the QApplication; the translators live as long as it does.
void UseJapanese();

// Qt's file model writes sizes and dates in the system's locale, whatever the default is; this
// proxy writes them in the default one (the file dialogs put it over their model).
class DefaultLocaleFileDetails : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;
};
