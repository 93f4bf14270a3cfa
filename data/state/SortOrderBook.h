// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SortOrderChanges.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace lw {

// The sort orders one holder knows: those of the rows last delivered ("stored") and
// those it handed out to writes still in flight ("pending"). Both holders place new
// items over the two together, so a second write made before the first one's rows
// arrive never gets the same place.
class SortOrderBook {
  public:
    [[nodiscard]] const QHash<QString, double>& stored() const {
        readStored();
        return m_stored;
    }
    [[nodiscard]] const QHash<QString, double>& pending() const { return m_pending; }

    // The place of a new item: see sortorder::next.
    [[nodiscard]] double next(bool newOnTop) const;
    // The pending value, else the stored one.
    [[nodiscard]] std::optional<double> known(const QString& id) const;
    [[nodiscard]] bool hasKnown(const QString& id) const;
    [[nodiscard]] std::optional<double> pendingOf(const QString& id) const;

    void setPending(const QString& id, double sortOrder);
    // Puts back what was pending before a failed write (nothing: the id is dropped).
    void restorePending(const QString& id, const std::optional<double>& previous);

    // The sort orders of a new row list; a pending value whose row has arrived is done.
    void replaceStored(QHash<QString, double> stored);
    // The same, read from the row list when first needed: a large first list is shown
    // without waiting for a table of all its ids.
    void replaceStoredLater(std::function<QHash<QString, double>()> read);
    // The stored orders are still to be read (see replaceStoredLater()).
    [[nodiscard]] bool storedLater() const { return bool(m_read); }
    // The same for a list given as its changes from the last one: `changed` holds the rows
    // whose value differs from the last list's and every row of an id in entered(),
    // `gone` the ids the last list had and this one lacks. For a large list with a few
    // changes this costs the changes, not the list.
    void updateStored(const QList<std::pair<QString, double>>& changed, const QStringList& gone);
    // The ids enterReorder() stored since the last row list.
    [[nodiscard]] const QSet<QString>& entered() const { return m_entered; }
    // The changes of a reorder of `current` to `ids`, none when nothing moves. They are
    // entered as stored at once, so a place computed before the write's rows arrive
    // already sees the new order.
    [[nodiscard]] std::optional<SortOrderChanges> enterReorder(const QStringList& current,
                                                               const QStringList& ids);

    // Forgets both, as when the holder switches to another table or user.
    void clear();

  private:
    void readStored() const;

    mutable QHash<QString, double> m_stored;
    mutable std::function<QHash<QString, double>()> m_read;
    QHash<QString, double> m_pending;
    QSet<QString> m_entered;

    void dropArrivedPending();
};

} // namespace lw
