// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SortOrderChanges.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

// The sort orders one holder knows: those of the rows last delivered ("stored") and
// those it handed out to writes still in flight ("pending"). Both holders place new
// items over the two together, so a second write made before the first one's rows
// arrive never gets the same place.
class SortOrderBook {
  public:
    [[nodiscard]] const QHash<QString, double>& stored() const { return m_stored; }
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
    // The changes of a reorder of `current` to `ids`, none when nothing moves. They are
    // entered as stored at once, so a place computed before the write's rows arrive
    // already sees the new order.
    [[nodiscard]] std::optional<SortOrderChanges> enterReorder(const QStringList& current,
                                                               const QStringList& ids);

    // Forgets both, as when the holder switches to another table or user.
    void clear();

  private:
    QHash<QString, double> m_stored;
    QHash<QString, double> m_pending;
};

} // namespace lw
