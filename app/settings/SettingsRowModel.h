// SPDX-License-Identifier: MIT
#pragma once

#include "library/KeyedListModel.h"

#include <QVariantList>
#include <QVariantMap>

namespace lw {

// The rows of one settings section, keyed by their "key". A rebuild of the page changes
// only the rows whose content differs, so their views stay (a moved switch keeps its
// animation, the list keeps its place).
class SettingsRowModel final : public KeyedListModel {
    Q_OBJECT

  public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        // The whole row as the controller describes it (key, kind, title, subtitle, ...).
        RowRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] int count() const override { return int(m_rows.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void apply(const QVariantList& rows);
    [[nodiscard]] const QList<QVariantMap>& rows() const { return m_rows; }

  private:
    QList<QVariantMap> m_rows;
};

} // namespace lw
