// SPDX-License-Identifier: MIT
// The prompt saves of PromptsProvider.
#include "data/NowUtc.h"
#include "data/state/PromptsProvider.h"

#include "data/AppDatabase.h"
#include "data/PowerSyncService.h"
#include "data/state/SampleCatalog.h"
#include "data/state/SampleLink.h"
#include "engine/Errors.h"

#include <QPointer>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Saves one prompt or a batch into the table that writeTarget() picks. Both saves enter new places
// in m_sortOrders before their first wait, turn entries into EntryValues, and hand these to
// PromptStore. If the write fails, the pending places go back to what they were and the error goes
// on to the caller. After a successful write, prompts that had no known sort order get their
// collapsed state from expandDef.
QString promptFlag(bool value) {
    return value ? u"true"_s : u"false"_s;
}

// The origin comes in separately because the caller may store another one than the entry carries,
// and the sample lookup of title and prompt must use the stored one. updatedAt is not filled here;
// the single save sets it afterwards.
EntryValues entryValues(const SampleCatalog& catalog, const PromptEntry& entry, const QString& originId,
                        const WriteTarget& target, double sortOrder) {
    EntryValues v;
    v.id = entry.id;
    v.userId = target.userId;
    v.originId = originId;
    v.categoryId = entry.categoryId;
    v.title = samplelink::samplePromptText(catalog, originId, entry.title);
    v.prompt = samplelink::samplePromptText(catalog, originId, entry.prompt);
    v.createdAt = entry.timestamp.toUtc();
    v.deletedAt = entry.whenDeleted ? std::optional<DateTime>(entry.whenDeleted->toUtc()) : std::nullopt;
    v.sortOrder = sortOrder;
    v.lastModifiedBy = target.deviceId;
    return v;
}

} // namespace

QCoro::Task<> PromptsProvider::dispatch(SavePromptAction action) {
    const DateTime now = nowUtc();
    const PromptEntry& entry = action.entry;
    // Points into m_state.prompts, which a new row list may replace during a wait, so it is read
    // only up to the first one.
    const PromptEntry* existing = nullptr;
    for (const PromptEntry& prompt : m_state.prompts) {
        if (prompt.id == entry.id) {
            existing = &prompt;
            break;
        }
    }
    const QString originId = samplelink::promptOriginToStore(existing, entry);

    // Entered before the first wait, so a save that starts meanwhile counts this place.
    const std::optional<double> previousPending = m_sortOrders.pendingOf(entry.id);
    std::optional<double> sortOrder = knownPromptSortOrder(entry.id);
    // A prompt with a known sort order keeps it; only one without gets a new place.
    const bool isNew = !sortOrder;
    if (isNew) {
        sortOrder = nextPromptSortOrder(action.newOnTop);
        m_sortOrders.setPending(entry.id, *sortOrder);
    }

    // Turns null if the provider is destroyed during a wait; the failure path and the collapse
    // step check it before touching members.
    QPointer<PromptsProvider> self(this);
    // Gives the warning below a value even when writeTarget() itself throws.
    bool useLocal = !m_syncService.isSyncEnabled();
    try {
        const WriteTarget target = writeTarget();
        useLocal = target.useLocal;
        // An edit that breaks a sample copy's link writes the sample's texts first, as
        // an older write (see detachSampleCopy()), then what the user changed.
        std::optional<DateTime> detached;
        if (existing && originId != existing->originId &&
            existing->originId.startsWith(samplelink::samplePrefix))
            detached = co_await PromptStore::detachSampleCopy(m_database, useLocal, entry.id, originId,
                                                              existing->title, existing->prompt);
        EntryValues values = entryValues(m_catalog, entry, originId, target, *sortOrder);
        // The user's change must be later than the detaching write: if both fall on the same
        // instant T, this gives T plus one microsecond; if the detaching write is older, `now`
        // stands.
        values.updatedAt =
            detached ? std::max(now, DateTime(detached->instant() + std::chrono::microseconds(1))) : now;
        co_await PromptStore::upsertPrompt(m_database, useLocal, std::move(values), !isNew);
    } catch (...) {
        if (self) {
            // An edit with no earlier pending order entered none, so there is nothing to put back.
            if (previousPending || isNew)
                m_sortOrders.restorePending(entry.id, previousPending);
            m_log.warning(u"Failed to upsert prompt "_s + entry.id + u" (useLocal: "_s +
                              promptFlag(useLocal) + u", reassignSortOrder: "_s +
                              promptFlag(action.reassignSortOrder) + u")"_s,
                          currentErrorText());
        }
        throw;
    }
    if (!self)
        co_return;
    if (isNew)
        co_await setPromptCollapsed(entry.id, !action.expandDef);
}

QCoro::Task<> PromptsProvider::dispatch(SavePromptsAction action) {
    if (action.prompts.isEmpty())
        co_return;
    QHash<QString, const PromptEntry*> existingById;
    for (const PromptEntry& prompt : m_state.prompts)
        existingById.insert(prompt.id, &prompt);

    QStringList touched;
    QHash<QString, std::optional<double>> previousPending;
    QStringList newIds;
    QList<std::pair<QString, double>> placed;
    QList<QString> origins;
    for (const PromptEntry& entry : std::as_const(action.prompts)) {
        origins.append(samplelink::promptOriginToStore(existingById.value(entry.id, nullptr), entry));
        // Only the first occurrence of an id records the earlier order. If A is listed twice and
        // gets 5 and then 6, a failure must bring back the state before 5, not 5.
        if (!previousPending.contains(entry.id)) {
            previousPending.insert(entry.id, m_sortOrders.pendingOf(entry.id));
            touched.append(entry.id);
        }
        if (!hasKnownPromptSortOrder(entry.id))
            newIds.append(entry.id);
        // Unlike the single save, each entry gets a new place, known or not. It is entered at once
        // so that the next entry's place counts it.
        const double sortOrder = nextPromptSortOrder(action.newOnTop);
        m_sortOrders.setPending(entry.id, sortOrder);
        placed.append({entry.id, sortOrder});
    }

    QPointer<PromptsProvider> self(this);
    const qsizetype count = action.prompts.size();
    bool useLocal = !m_syncService.isSyncEnabled();
    try {
        const WriteTarget target = writeTarget();
        useLocal = target.useLocal;
        QList<EntryValues> values;
        values.reserve(count);
        // `origins` and `placed` run parallel to action.prompts, so a repeated id still gets the
        // values of its own position.
        for (qsizetype i = 0; i < count; ++i)
            values.append(entryValues(m_catalog, action.prompts[i], origins[i], target, placed[i].second));
        co_await PromptStore::upsertPrompts(m_database, useLocal, std::move(values));
    } catch (...) {
        if (self) {
            for (const QString& id : std::as_const(touched))
                m_sortOrders.restorePending(id, previousPending.value(id));
            m_log.warning(u"Failed to upsert prompts batch (count: "_s + QString::number(count) +
                              u", useLocal: "_s + promptFlag(useLocal) + u", reassignSortOrder: "_s +
                              promptFlag(action.reassignSortOrder) + u")"_s,
                          currentErrorText());
        }
        throw;
    }
    if (self && !newIds.isEmpty())
        co_await setPromptsCollapsed(newIds, !action.expandDef);
}

} // namespace lw
