// SPDX-License-Identifier: MIT
#pragma once

#include "library/AccountActions.h"
#include "library/HomeServices.h"
#include "library/LibraryActions.h"
#include "library/rules/HomeModes.h"
#include "library/rules/PromptListRules.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace lw {

class HomeController;
struct LibraryContext;

// What the main page's cards, rows, bars and select mode do beyond moving the page: the
// writes through the holders (each asks first where it cannot be undone), the pages and
// dialogs they open, the sync and the account item, and the new items brought into view.
// Each entry point catches its own failure (logged, error toast); the awaitable forms are
// for flows and tests.
class HomeActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main page's controller makes its actions.")
    // A sync started by pulling the list runs.
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)

  public:
    HomeActions(LibraryContext& context, HomeController& home);

    // --- cards and rows
    Q_INVOKABLE void onCardTap(const QString& promptId);
    Q_INVOKABLE void runPrompt(const QString& promptId);
    Q_INVOKABLE void editPrompt(const QString& promptId);
    void setPromptCollapsed(const QString& promptId, bool collapsed);
    Q_INVOKABLE void setVisiblePromptsCollapsed(bool collapsed);
    Q_INVOKABLE void trashOnePrompt(const QString& promptId);
    Q_INVOKABLE void restorePrompt(const QString& promptId);
    Q_INVOKABLE void deletePromptPermanently(const QString& promptId);
    Q_INVOKABLE void editCategory(const QString& categoryId);
    Q_INVOKABLE void deleteCategoryFromRow(const QString& categoryId);
    Q_INVOKABLE void togglePinWindow();
    // Pulling the list down past its top.
    Q_INVOKABLE void syncNowFromHome();
    // The bottom bar's account item: sign out (asked first) or the sign-in sheet.
    Q_INVOKABLE void toggleAccountFromHome();
    Q_INVOKABLE void openSampleLibrary();

    // --- bulk actions of select mode
    Q_INVOKABLE void trashSelectedPrompts();
    Q_INVOKABLE void shareSelectedPrompts(const QRectF& anchor);
    Q_INVOKABLE void restoreSelected();
    Q_INVOKABLE void deleteSelectedPermanently();
    Q_INVOKABLE void emptyTrash();
    Q_INVOKABLE void trashSelectedCategories();

    // --- new items
    Q_INVOKABLE void startNewPrompt();
    Q_INVOKABLE void startNewCategory();

    QCoro::Task<> trashOnePromptTask(QString promptId);
    QCoro::Task<> restorePromptTask(QString promptId);
    QCoro::Task<> deletePromptPermanentlyTask(QString promptId);
    QCoro::Task<> trashSelectedPromptsTask();
    QCoro::Task<> shareSelectedPromptsTask(QRectF anchor);
    QCoro::Task<> restoreSelectedTask();
    QCoro::Task<> deleteSelectedPermanentlyTask();
    // Asks, deletes the matching prompts for good with their orphaned trashed categories and
    // reports `count`; false when declined or the page went meanwhile.
    QCoro::Task<bool> purgePromptsConfirmed(PromptPredicate predicate, qint64 count, QString message);
    QCoro::Task<> emptyTrashTask();
    QCoro::Task<> trashSelectedCategoriesTask();
    QCoro::Task<> deleteCategoryFromRowTask(QString categoryId);
    QCoro::Task<> syncNowFromHomeTask();
    QCoro::Task<> toggleAccountFromHomeTask();
    QCoro::Task<> setVisiblePromptsCollapsedTask(bool collapsed);
    QCoro::Task<> startNewPromptTask();
    QCoro::Task<std::optional<QString>> startNewCategoryTask(bool reveal, bool showHint);
    QCoro::Task<> revealNewPrompt(QString promptId);
    QCoro::Task<> revealNewCategory(QString categoryId);

    [[nodiscard]] bool syncing() const { return m_syncing; }

  Q_SIGNALS:
    void syncingChanged();

  private:
    void setSyncing(bool syncing);
    void start(QCoro::Task<> task, std::function<void()> restore = {});
    // The lists are there to plan a destructive action on; else a toast says so.
    [[nodiscard]] bool listsReady();
    [[nodiscard]] HomeMessages::Action openTrashAction();
    // Built outside the coroutines that use them (GCC 12 and capturing lambdas).
    [[nodiscard]] HomeMessages::Action signInAction();
    [[nodiscard]] SignOutSteps signOutSteps();
    [[nodiscard]] std::function<const AccountTexts&()> accountTexts() const;
    [[nodiscard]] std::function<QCoro::Task<bool>()> environmentSync() const;
    [[nodiscard]] std::function<QCoro::Task<bool>()> shareAction(QString text, QRectF anchor);

    LibraryContext& m_context;
    HomeController& m_home;
    LibraryActions m_writes;
    bool m_syncing = false;
    // A restore of the selection is being written: another click would queue a second pass.
    bool m_restoring = false;
};

} // namespace lw
