// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptActions.h"
#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "library/HomeServices.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace lw {

struct LibraryContext;

// The main page's writes to the library: to the trash, back from it, deleted for good,
// and categories deleted. Each asks first where the write cannot be undone, writes
// through the holders and reports the outcome as a toast; each yields false when the user
// declined or the page went while it ran (nothing is shown then).
class LibraryActions {
  public:
    // What the actions need of the page that owns them.
    struct Page {
        // The page; the actions stop once it has gone.
        QPointer<QObject> owner;
        std::function<HomeNavigator&()> navigator;
        // The toast's action that opens the trash.
        std::function<HomeMessages::Action()> openTrash;
    };

    LibraryActions(LibraryContext& context, Page page);

    // The prompts of these ids go to the trash; the toast counts the ids.
    QCoro::Task<bool> trashPrompts(QStringList ids);
    // The prompts of these ids come back with their trashed categories; the toast counts
    // the ids.
    QCoro::Task<bool> restorePrompts(QStringList ids);
    // Asks, deletes the matching prompts for good with their orphaned trashed categories
    // and reports `count`.
    QCoro::Task<bool> purgePromptsConfirmed(PromptPredicate predicate, qint64 count, QString message);
    // Asks, then deletes the categories: to the trash with their `live` prompts, or for
    // good when they have none.
    QCoro::Task<bool> deleteCategoriesConfirmed(QList<PromptCategory> chosen, qint64 live);
    QCoro::Task<bool> deleteCategoryConfirmed(PromptCategory category, qint64 live);

  private:
    LibraryContext& m_context;
    Page m_page;
};

// Built outside the coroutines that use them: GCC 12 mishandles capturing lambdas
// created inside one.
[[nodiscard]] PromptPredicate promptIdIs(QString id);
[[nodiscard]] PromptPredicate promptIdIn(const QStringList& ids);

} // namespace lw
