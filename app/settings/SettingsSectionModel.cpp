// SPDX-License-Identifier: MIT
#include "app/settings/SettingsSectionModel.h"

#include "app/settings/SettingsRowModel.h"

#include <QHash>

#include <algorithm>

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Serves the settings page's sections to the view and updates them in place when the page is
// rebuilt. Applying a page first brings each section's row model up to date, then merges the
// section list by key, and last disposes of the row models whose sections went away. Row models
// are children of this model, and sections hold them through guarded pointers, so a lookup by key
// can return null even for a known section.
QVariant SettingsSectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_sections.size())
        return {};
    const Section& section = m_sections.at(index.row());
    switch (role) {
    case KeyRole:
        return section.key;
    case TitleRole:
        return section.title;
    case RowsRole:
        return QVariant::fromValue(static_cast<QObject*>(section.rows.data()));
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsSectionModel::roleNames() const {
    return {{KeyRole, "sectionKey"}, {TitleRole, "sectionTitle"}, {RowsRole, "rows"}};
}

SettingsRowModel* SettingsSectionModel::rowsOf(const QString& key) const {
    for (const Section& section : m_sections)
        if (section.key == key)
            return section.rows.data();
    return nullptr;
}

void SettingsSectionModel::apply(const QVariantList& sections) {
    // The merge identifies sections by number. Old sections are numbered first and new keys
    // continue from there: with A, B shown and B, C wanted, A is 0, B stays 1, C becomes 2, and
    // the count passed on is 3.
    QHash<QString, int> ids;
    for (const Section& section : std::as_const(m_sections))
        ids.insert(section.key, int(ids.size()));
    QList<Section> next;
    next.reserve(sections.size());
    for (const QVariant& value : sections) {
        const QVariantMap map = value.toMap();
        Section section{map.value(u"key"_s).toString(), map.value(u"title"_s).toString(), nullptr};
        // A section that stays keeps its row model; a new one gets its rows before the
        // view sees it.
        section.rows = rowsOf(section.key);
        if (!section.rows)
            section.rows = new SettingsRowModel(this);
        section.rows->apply(map.value(u"rows"_s).toList());
        ids.insert(section.key, ids.value(section.key, int(ids.size())));
        next.append(std::move(section));
    }
    // Collected before the merge, because afterwards m_sections no longer holds the removed
    // sections and their row models could not be found.
    QList<SettingsRowModel*> dropped;
    for (const Section& section : std::as_const(m_sections))
        if (std::none_of(next.cbegin(), next.cend(), [&](const Section& s) { return s.key == section.key; }))
            dropped.append(section.rows.data());
    applyKeyed(
        m_sections, next, int(ids.size()), [&ids](const Section& s) { return ids.value(s.key); },
        [](Section& current, const Section& wanted) {
            // Only the title is compared: the key is what matched the two, and the shared row
            // model has already taken its new rows above.
            if (current.title == wanted.title)
                return false;
            current.title = wanted.title;
            return true;
        });
    // The views of removed sections may still read their rows until they are gone.
    for (SettingsRowModel* rows : dropped)
        if (rows)
            rows->deleteLater();
}

} // namespace lw
