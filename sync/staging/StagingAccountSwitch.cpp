// SPDX-License-Identifier: MIT
#include "sync/staging/StagingAccountSwitch.h"

#include "db/SyncDatabase.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "sync/backend/BackendAccess.h"
#include "sync/staging/StagingSyncHost.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Holds the host's busy flag for one scope, whatever happens inside it.
class BusyScope {
  public:
    // The flag goes up on construction, so a scope has to be declared before the work it covers;
    // leaving by return, by exception or at the closing brace lowers it again.
    explicit BusyScope(StagingSyncHost& host) : m_host(host) { m_host.setBusy(true); }
    ~BusyScope() { release(); }
    // Copying is ruled out because each copy would lower the flag in its own destructor, while the
    // original scope is still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    // m_held makes this safe to repeat: after an early release the destructor finds false and does
    // not touch the host's flag again.
    void release() {
        if (m_held)
            m_host.setBusy(false);
        m_held = false;
    }

  private:
    StagingSyncHost& m_host;
    bool m_held = true;
};

} // namespace

// Members are initialised in the order the header declares them, and later ones use earlier ones:
// m_staging takes m_store and m_log, and m_merge takes m_staging, m_reads and m_normalizer.
// Reordering the declarations would hand out unconstructed objects. The device id lambda holds
// preferences by reference and asks for the id only when called, so preferences must outlive this
// object.
StagingAccountSwitch::StagingAccountSwitch(SyncDatabase& database, SyncPreferences& preferences,
                                           StagingSyncHost& host, BackendAccess& backend, QObject* parent,
                                           std::chrono::milliseconds pollInterval)
    : QObject(parent), m_database(database), m_host(host), m_backend(backend), m_log(u"PowerSyncService"_s),
      m_store(preferences), m_staging(database, m_store, m_log), m_reads(database, backend, m_log),
      m_normalizer(
          database, host, [&preferences] { return preferences.getOrCreateDeviceId(); }, m_log, pollInterval),
      m_merge(m_staging, m_reads, m_normalizer, m_log) {}

StagingAccountSwitch::~StagingAccountSwitch() = default;

bool StagingAccountSwitch::pendingLocalImport() const {
    return m_host.pendingLocalImport();
}

void StagingAccountSwitch::setPendingLocalImport(bool pending) {
    m_host.setPendingLocalImport(pending);
}

// The members are copied first because the parameters are then moved into the host. The signal
// comes last, so a slot reading either this object or the host finds the new sets.
void StagingAccountSwitch::setMergedIds(QSet<QString> categories, QSet<QString> prompts) {
    m_mergedCategoryIds = categories;
    m_mergedPromptIds = prompts;
    m_host.setMergedIds(std::move(categories), std::move(prompts));
    Q_EMIT mergedIdsChanged();
}

// Empties the whole upload queue, whichever account the entries came from. The lambda is itself a
// coroutine and captures nothing, so its frame does not depend on the closure staying alive.
std::function<QCoro::Task<>(SyncTransaction&)> StagingAccountSwitch::clearQueueBody() {
    return [](SyncTransaction& tx) -> QCoro::Task<> {
        const QString sql = u"DELETE FROM ps_crud"_s;
        co_await tx.execute(sql);
    };
}

std::function<QCoro::Task<>(SyncTransaction&)> StagingAccountSwitch::deleteStagingBody(QString deviceId) {
    return [this, deviceId](SyncTransaction& tx) { return m_staging.deleteLocalStagingRows(tx, deviceId); };
}

// The two ids serve only the log line; the deletion does not filter by them. The body is a named
// local so that it lives until the transaction has been awaited.
QCoro::Task<> StagingAccountSwitch::clearPendingUploads(QString fromUserId, QString toUserId) {
    auto body = clearQueueBody();
    co_await m_database.writeTransaction(body);
    m_log.info(u"Cleared pending CRUD on user switch: "_s +
               Diagnostics{{u"fromUserId"_s, fromUserId}, {u"toUserId"_s, toUserId}}.toString());
}

// A QCoro task starts running at once, so the counter is already raised when applyMergeResult gets
// control back. It is a counter because passes can overlap: with two running it goes from 2 to 1
// when the first ends, and isNormalizing stays true. It drops before the signal, so a slot no
// longer counts this pass. Nothing is caught here; the method relies on the normalizer never
// throwing.
QCoro::Task<> StagingAccountSwitch::runNormalization(QString userId, StagingMergeResult result) {
    ++m_normalizing;
    co_await m_normalizer.normalizeSortOrderAfterSync(userId, result);
    // New empty sets, whatever happened: the lists stop showing merged rows first.
    setMergedIds({}, {});
    --m_normalizing;
    Q_EMIT normalizationFinished();
}

QCoro::Task<> StagingAccountSwitch::applyMergeResult(QString userId, StagingMergeResult result) {
    if (!result.hasMergedRows())
        co_return;
    setMergedIds(result.categoryIds, result.promptIds);
    const Diagnostics log{{u"userId"_s, userId},
                          {u"preserveIds"_s, result.preserveIds},
                          {u"localCategoryCount"_s, result.categoryIds.size()},
                          {u"localPromptCount"_s, result.promptIds.size()},
                          {u"remoteOnlyCategorySortCount"_s, result.remoteOnlyCategorySort.size()},
                          {u"remoteOnlyPromptSortCount"_s, result.remoteOnlyPromptSort.size()}};
    m_log.info(u"Scheduling post-sync sort_order normalization: "_s + log.toString());
    // Not awaited: the caller connects meanwhile and the pass waits for the download.
    runNormalization(userId, result);
}

// The flag is lowered only after both ids are stored, so a save that throws leaves the import
// choice open. An empty result means nothing was merged, and no normalization is started.
QCoro::Task<> StagingAccountSwitch::adoptStagingFor(QString userId,
                                                    std::optional<StagingMergeResult> result) {
    co_await m_store.saveActiveUserId(userId);
    co_await m_store.saveLastSignedInUserId(userId);
    setPendingLocalImport(false);
    if (result)
        co_await applyMergeResult(userId, *result);
}

// Works in stages: settle an account still waiting to be staged, drop the old queue on a switch,
// look at what is staged, then either leave the choice to the user or merge and adopt. Every
// return of false comes before adoptStagingFor, so the stored last account is unchanged and the
// next attempt decides from the same starting point.
QCoro::Task<bool> StagingAccountSwitch::enableSyncForUser() {
    const QString userId = m_backend.currentUserId().value_or(QString());
    if (userId.isEmpty())
        co_return false;
    // An account whose rows could not be staged still fills the synced tables; sync
    // for anyone else waits until they are staged.
    if (!m_store.readUnstagedUserId().isEmpty()) {
        co_await retryUnstagedAccount();
        // The retry reports no result, so the stored id is read again: a successful staging has
        // emptied it, a failed one has left it in place.
        if (const QString unstaged = m_store.readUnstagedUserId(); !unstaged.isEmpty()) {
            m_log.warning(u"Keeping sync disabled until the previous account's rows are staged: "_s +
                          Diagnostics{{u"userId"_s, userId}, {u"unstagedUserId"_s, unstaged}}.toString());
            co_return false;
        }
    }
    const QString last = m_store.readLastSignedInUserId();
    // With last A and user B this is true and preserveIds below is false; with last A and user A
    // it is the reverse. With no last account both are false, which leads to a merge without
    // preserved ids.
    const bool isSwitch = !last.isEmpty() && last != userId;
    if (isSwitch)
        co_await clearPendingUploads(last, userId);
    const QString deviceId = m_staging.deviceId();
    bool staged = co_await m_staging.hasLocalStaging(deviceId);
    std::optional<StoredStagingSnapshot> stored;
    if (staged) {
        // Staged rows can exist without a stored snapshot. They then count as changed, since no
        // diff can show otherwise, and are merged without one.
        stored = co_await m_staging.loadStoredStagingSnapshot(deviceId);
        if (stored && !stored->diff.hasChanges()) {
            // Once the unchanged snapshot is dropped, both variables are reset so that the checks
            // below behave as if nothing had been staged.
            co_await m_staging.discardUnchangedSnapshot(deviceId, *stored, userId);
            staged = false;
            stored.reset();
        }
    } else if (!m_store.readStagingSnapshotUserId().isEmpty()) {
        // No rows are staged, so a snapshot record still naming an owner describes nothing and is
        // removed.
        co_await m_store.clearStagingSnapshot();
    }

    if (staged && isSwitch) {
        // Only the active id is stored here. The last signed-in id stays with the old account, so
        // if B leaves the choice open after A, the next start for B is again seen as a switch and
        // does not merge the rows as B's own. Sync itself may start meanwhile, hence the true
        // result.
        co_await m_store.saveActiveUserId(userId);
        Diagnostics log{{u"fromUserId"_s, last}, {u"toUserId"_s, userId}};
        if (stored)
            addStagingDiffSummary(log, stored->diff);
        m_log.info(u"Local staging data detected for different user: "_s + log.toString());
        setPendingLocalImport(true);
        co_return true;
    }

    const bool preserveIds = !last.isEmpty() && last == userId;
    std::optional<StagingMergeResult> result;
    bool failed = false;
    {
        // The inner block ends the busy state before the result is adopted, on success and on
        // failure alike.
        BusyScope busy(m_host);
        try {
            std::optional<LocalStagingDiff> diff;
            if (stored)
                diff = stored->diff;
            // Runs even when nothing is staged; diff is set only if a stored snapshot was loaded
            // and had changes.
            result = co_await m_merge.mergeLocalStaging(preserveIds, userId, diff);
        } catch (const std::exception& error) {
            m_log.warning(u"Failed to merge local data for "_s + userId, errorText(error));
            failed = true;
        }
    }
    // A failed merge stops sync only if staged rows are at stake. With nothing staged the account
    // is still adopted, with an empty result.
    if (failed && staged) {
        m_log.warning(u"Keeping sync disabled because local staging data could not be merged: "_s +
                      Diagnostics{{u"userId"_s, userId}, {u"preserveIds"_s, preserveIds}}.toString());
        co_return false;
    }
    co_await adoptStagingFor(userId, result);
    co_return true;
}

// Returns true when there is nothing to do: no open choice, sync switched off or nobody signed in.
// False is kept for a merge that was tried and failed.
QCoro::Task<bool> StagingAccountSwitch::importLocalStaging() {
    const QString userId = m_backend.currentUserId().value_or(QString());
    if (!pendingLocalImport() || !m_host.isSyncEnabled() || userId.isEmpty())
        co_return true;
    std::optional<StagingMergeResult> result;
    bool failed = false;
    {
        BusyScope busy(m_host);
        try {
            const std::optional<LocalStagingDiff> noDiff;
            // Ids are not preserved, because the staged rows belong to a different account than
            // the one importing them.
            result = co_await m_merge.mergeLocalStaging(false, userId, noDiff);
        } catch (const std::exception& error) {
            m_log.warning(u"Failed to merge local data for "_s + userId, errorText(error));
            failed = true;
        }
    }
    if (failed) {
        m_log.warning(u"Keeping pending local import after failed import attempt: "_s +
                      Diagnostics{{u"userId"_s, userId}}.toString());
        co_return false;
    }
    co_await adoptStagingFor(userId, result);
    co_return true;
}

QCoro::Task<> StagingAccountSwitch::discardLocalStaging() {
    const QString userId = m_backend.currentUserId().value_or(QString());
    if (!pendingLocalImport() || userId.isEmpty())
        co_return;
    // The error is kept and rethrown later, so that the busy flag is lowered and the merged ids
    // are emptied before the caller sees it.
    std::exception_ptr failure;
    {
        BusyScope busy(m_host);
        try {
            auto body = deleteStagingBody(m_staging.deviceId());
            // The rows go first: if their deletion throws, the snapshot that describes them is
            // still there.
            co_await m_database.writeTransaction(body);
            co_await m_store.clearStagingSnapshot();
            m_log.info(u"Discarded local staging data: "_s + Diagnostics{{u"toUserId"_s, userId}}.toString());
        } catch (const std::exception& error) {
            m_log.warning(u"Failed to discard local staging data"_s, errorText(error));
            failure = std::current_exception();
        }
    }
    setMergedIds({}, {});
    // Storing the new account as the last one now would make the next sign-in merge
    // the rows the user rejected as that account's own; the choice stays open instead.
    if (failure)
        std::rethrow_exception(failure);
    // An empty result lets adoptStagingFor store the ids and close the choice without starting a
    // sort order pass.
    const std::optional<StagingMergeResult> nothingMerged;
    co_await adoptStagingFor(userId, nothingMerged);
}

// C++ does not allow co_await inside a catch handler, so the failure is carried out in an
// exception_ptr and the follow-up writes are awaited afterwards.
QCoro::Task<> StagingAccountSwitch::snapshotToLocalStaging(QString userId) {
    std::exception_ptr failure;
    try {
        co_await m_staging.snapshotToLocalStaging(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // An empty id means no account is waiting, so a success also clears the mark left by an
        // earlier failure.
        const QString unstaged = failure ? userId : QString();
        co_await m_store.saveUnstagedUserId(unstaged);
    } catch (const std::exception& error) {
        // Only logged, so that this error does not replace the staging failure rethrown below.
        m_log.warning(u"Failed to remember the account whose staging failed"_s, errorText(error));
    }
    if (failure) {
        scheduleStagingRetry();
        std::rethrow_exception(failure);
    }
}

// Turns the exception from snapshotToLocalStaging into a result. By then the account has been
// noted and a retry scheduled, so callers only need to stop before clearing anything.
QCoro::Task<bool> StagingAccountSwitch::stageLeavingAccount(QString userId) {
    bool staged = false;
    {
        BusyScope busy(m_host);
        try {
            co_await snapshotToLocalStaging(userId);
            staged = true;
        } catch (const std::exception& error) {
            m_log.warning(u"Failed to snapshot local data for "_s + userId, errorText(error));
        }
    }
    co_return staged;
}

QCoro::Task<bool> StagingAccountSwitch::leaveAccountOnSignOut(QString activeUserId, bool wasSyncAllowed) {
    // Read before the flag is lowered further down, since both branches depend on the state at
    // sign-out.
    const bool pending = pendingLocalImport();
    bool staged = true;
    // An active id equal to the device id is not an account, so nothing is staged for it. staged
    // then stays true and the cache is still cleared.
    if (wasSyncAllowed && !pending && !activeUserId.isEmpty() && activeUserId != m_staging.deviceId()) {
        staged = co_await stageLeavingAccount(activeUserId);
    } else if (pending) {
        m_log.info(u"Preserving pending local import on sign out without replacing local staging: "_s +
                   Diagnostics{{u"previousUserId"_s, activeUserId}, {u"wasSyncAllowed"_s, wasSyncAllowed}}
                       .toString());
    }
    setPendingLocalImport(false);
    if (!staged)
        co_return false;
    const QString reason = u"signed out"_s;
    co_await m_host.clearSyncedCache(reason);
    co_return true;
}

// Unlike the sign-out path this leaves pendingLocalImport as it is. While a choice is open the
// existing staging is not overwritten with the active account's rows, but the queue and the cache
// are still cleared.
QCoro::Task<bool> StagingAccountSwitch::leaveAccountOnSwitch(QString lastUserId, QString userId,
                                                             QString activeUserId, bool wasSyncAllowed) {
    bool staged = true;
    if (wasSyncAllowed && !pendingLocalImport() && !activeUserId.isEmpty() &&
        activeUserId != m_staging.deviceId()) {
        staged = co_await stageLeavingAccount(activeUserId);
    } else if (pendingLocalImport()) {
        m_log.info(u"Preserving pending local import during auth user switch: "_s +
                   Diagnostics{{u"fromUserId"_s, lastUserId}, {u"toUserId"_s, userId}}.toString());
    }
    if (!staged)
        co_return false;
    co_await clearPendingUploads(lastUserId, userId);
    const QString reason = u"auth user switch"_s;
    co_await m_host.clearSyncedCache(reason);
    co_return true;
}

QCoro::Task<qint64> StagingAccountSwitch::uploadBeforeSignOut(std::chrono::milliseconds bound) {
    const qint64 left = co_await m_host.uploadPendingWithin(bound);
    if (left > 0)
        m_log.info(
            u"Signing out with changes not yet uploaded; they stay staged on this device (changes: %1)"_s.arg(
                left));
    co_return left;
}

// At most one timer is pending, however many stagings fail in the meantime. Passing this as
// context makes Qt drop the timer if the object is destroyed first.
void StagingAccountSwitch::scheduleStagingRetry() {
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    QTimer::singleShot(m_retryDelay, this, [this] {
        // Lowered before the retry starts, because a retry that fails calls scheduleStagingRetry
        // again and would otherwise be turned away. Repeated failures thus retry about every 30
        // seconds.
        m_retryScheduled = false;
        runDetached(retryUnstagedAccount(), m_log, u"Retrying the staging failed"_s);
    });
}

QCoro::Task<qint64> StagingAccountSwitch::beforeSignOut() {
    const std::chrono::milliseconds bound = std::chrono::seconds(5);
    const qint64 left = co_await uploadBeforeSignOut(bound);
    co_return left;
}

QCoro::Task<> StagingAccountSwitch::retryUnstagedAccount() {
    const QString pending = m_store.readUnstagedUserId();
    if (pending.isEmpty())
        co_return;
    // While that account is signed in again, its rows are simply its synced rows.
    const QString current = m_backend.currentUserId().value_or(QString());
    // Staging is not needed here, so only the mark is removed; the synced tables stay untouched.
    if (current == pending) {
        try {
            const QString none;
            co_await m_store.saveUnstagedUserId(none);
        } catch (const std::exception& error) {
            m_log.warning(u"Failed to forget the account whose staging failed"_s, errorText(error));
        }
        co_return;
    }
    // A success has already emptied the stored id, and a failure has already scheduled the next
    // attempt, so neither is handled here.
    const bool staged = co_await stageLeavingAccount(pending);
    if (!staged)
        co_return;
    try {
        const QString reason = u"staging retried"_s;
        // Runs only after the rows are staged, as the synced tables held them until then. An error
        // is logged and goes no further, so enableSyncForUser can carry on.
        co_await m_host.clearSyncedCache(reason);
    } catch (const std::exception& error) {
        m_log.warning(u"Failed to clear synced data after staging retried"_s, errorText(error));
    }
}

} // namespace lw
