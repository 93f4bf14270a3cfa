// SPDX-License-Identifier: MIT
#pragma once

#include "templates/InsertFieldEntry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The rows of the insert-field menu, built in the current language when the model is
// made (the menu makes one each time it opens).
class InsertFieldMenuModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count CONSTANT)

  public:
    // glyph: a code point of the shipped Material Icons font.
    enum Role { TitleRole = Qt::UserRole + 1, SnippetRole, IconRole, PlaceholderRole };

    explicit InsertFieldMenuModel(QObject* parent = nullptr);
    // Tests give the words.
    InsertFieldMenuModel(const InsertFieldEntry::Texts& texts, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }

  private:
    QList<InsertFieldEntry> m_entries;
};

} // namespace lw
