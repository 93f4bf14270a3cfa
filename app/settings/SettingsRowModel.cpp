// SPDX-License-Identifier: MIT
#include "app/settings/SettingsRowModel.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Serves one section's rows to the view, either as the key alone or as the whole map, and takes
// rebuilt rows through apply(), which identifies them by key rather than position.
QVariant SettingsRowModel::data(const QModelIndex& index, int role) const {
    // at() requires an index in range, so a row past the end is turned away here.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap& row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return row.value(u"key"_s);
    case RowRole:
        return row;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsRowModel::roleNames() const {
    return {{KeyRole, "rowKey"}, {RowRole, "row"}};
}

void SettingsRowModel::apply(const QVariantList& rows) {
    QList<QVariantMap> next;
    next.reserve(rows.size());
    for (const QVariant& row : rows)
        next.append(row.toMap());
    applyById(m_rows, next, [](const QVariantMap& row) { return row.value(u"key"_s).toString(); });
}

} // namespace lw
