// SPDX-License-Identifier: MIT
#pragma once

#include "data/AppDatabase.h"
#include "data/Tables.h"
#include "data/WatchSubscription.h"
#include "data/state/SortOrderChanges.h"
#include "engine/time/DateTime.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lw {

class DatabaseSession;

// The column values of a prompt write, for either table of the pair.
using EntryValues = EntryFields<CompanionField>;

// Table-level watches and writes of prompt_entries and prompt_entries_local, in the
// manner of CategoryStore (useLocal chooses the twin; one statement per id list).
class PromptStore {
  public:
    explicit PromptStore(AppDatabase& database) : m_database(database) {}

    [[nodiscard]] AppDatabase& database() const { return m_database; }

    [[nodiscard]] std::unique_ptr<WatchSubscription>
    watchPromptRows(const QString& userId, std::function<void(QList<PromptEntryRow>)> onRows,
                    std::function<void(std::exception_ptr)> onError = {});
    [[nodiscard]] std::unique_ptr<WatchSubscription>
    watchLocalPromptRows(const QString& userId, std::function<void(QList<PromptEntryLocal>)> onRows,
                         std::function<void(std::exception_ptr)> onError = {});

    // `keepPlace`: an edit of a stored prompt keeps its stored sort order.
    static QCoro::Task<> upsertPrompt(DatabaseSession& session, bool useLocal, EntryValues values,
                                      bool keepPlace = false);
    static QCoro::Task<> upsertPrompts(DatabaseSession& session, bool useLocal, QList<EntryValues> values);
    static QCoro::Task<> writePromptSortOrders(DatabaseSession& session, bool useLocal,
                                               SortOrderChanges changes, QString lastModifiedBy);
    // A missing time becomes now.
    static QCoro::Task<> trashPromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                           std::optional<DateTime> time, QString lastModifiedBy);
    // The same for ids given as one jsonArrayText().
    static QCoro::Task<> trashPromptsInJsonList(DatabaseSession& session, bool useLocal, QString idsJson,
                                                std::optional<DateTime> time, QString lastModifiedBy);
    static QCoro::Task<> restorePromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids,
                                             QString lastModifiedBy);
    static QCoro::Task<QSet<QString>> selectRestorablePromptIds(DatabaseSession& session, bool useLocal,
                                                                QStringList ids);
    static QCoro::Task<qint64> deletePromptsByIds(DatabaseSession& session, bool useLocal, QStringList ids);
    // Turns the stored sample copy `id` into a prompt of its own: the new origin and the
    // sample's texts, stamped one microsecond after the row's last write. An edit that
    // breaks the link then writes only what the user changed, so the sample's texts
    // written here never win over another device's edit of those columns made earlier.
    // Yields the stamp written (none when the row is not there); the edit must be later.
    static QCoro::Task<std::optional<DateTime>> detachSampleCopy(DatabaseSession& session, bool useLocal,
                                                                 QString id, QString originId, QString title,
                                                                 QString prompt);

  private:
    AppDatabase& m_database;
};

} // namespace lw
