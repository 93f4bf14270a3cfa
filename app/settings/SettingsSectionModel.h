// SPDX-License-Identifier: MIT
#pragma once

#include "library/KeyedListModel.h"

#include <QPointer>
#include <QVariantList>

namespace lw {

class SettingsRowModel;

// The sections of the settings page, keyed by their "key", each with its rows as a
// model of their own. Applying a rebuilt page changes only the sections and rows that
// differ — never a reset — so the list keeps its scroll position and its delegates.
class SettingsSectionModel final : public KeyedListModel {
    Q_OBJECT

  public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        // The section's SettingsRowModel.
        RowsRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] int count() const override { return int(m_sections.size()); }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // `sections`: maps with "key", "title" and "rows" (a list of row maps).
    void apply(const QVariantList& sections);
    // The rows of the section `key`, or null.
    [[nodiscard]] SettingsRowModel* rowsOf(const QString& key) const;

  private:
    struct Section {
        QString key;
        QString title;
        QPointer<SettingsRowModel> rows;
    };
    QList<Section> m_sections;
};

} // namespace lw
