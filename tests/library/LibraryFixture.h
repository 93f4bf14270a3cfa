// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/HomeServices.h"
#include "library/LibraryContext.h"
#include "tests/data/state/StateFixture.h"

#include <QTest>

#include <deque>
#include <memory>
#include <stdexcept>

namespace lw::test {

// Replaces the window, account, sync, toasts and dialogs around the home page with scripted fakes,
// while the lists run over a real library file. A test inserts rows, calls start() to build both
// holders and the context over them, sets the public fields that decide the fakes' answers, runs
// an action and then reads the counters and lists they kept. The fakes hold no logic beyond that,
// so an outcome can be traced to the field that caused it. The context's callbacks capture the
// fixture's address, so the fixture must stay where it is once start() has run.
class FakeHomeEnvironment final : public HomeEnvironment {
  public:
    [[nodiscard]] bool keepOnTop() const override { return pinned; }
    [[nodiscard]] bool hideTopBarOnScroll() const override { return hideTopBar; }
    [[nodiscard]] bool hideBottomBarOnScroll() const override { return hideBottomBar; }
    [[nodiscard]] bool newOnTop() const override { return newItemsOnTop; }
    [[nodiscard]] bool expandDef() const override { return true; }
    [[nodiscard]] bool signedIn() const override { return signedInUser; }
    // Both flags are needed: syncOn is true from the start, yet a new fixture reports sync as
    // disabled because nobody is signed in. Signing out switches it off again without touching
    // syncOn.
    [[nodiscard]] bool syncEnabled() const override { return signedInUser && syncOn; }
    [[nodiscard]] QString accountText() const override { return account; }
    [[nodiscard]] bool isDesktop() const override { return true; }
    QCoro::Task<bool> syncNow() override {
        // Counted before the wait below, so a test can see the run while it is still under way.
        ++syncRuns;
        // Without a hook the run ends in the same call. With one, the result or the failure comes
        // when the hook's task is done, which lets a test change things in the middle of a sync.
        if (beforeSyncEnds)
            co_await beforeSyncEnds();
        // Takes precedence over syncSucceeds. The task carries the exception to whoever awaits it;
        // the call itself does not throw.
        if (syncThrows)
            throw std::runtime_error("sync service crashed");
        co_return syncSucceeds;
    }
    QCoro::Task<> showAuthSheet() override {
        ++authSheets;
        co_return;
    }
    QCoro::Task<qint64> uploadBeforeSignOut() override {
        ++uploadsBeforeSignOut;
        // Runs before the count is handed back, so it sees the state from before the caller could
        // act on the answer.
        if (onUploadBeforeSignOut)
            onUploadBeforeSignOut();
        co_return unsentAtSignOut;
    }
    QCoro::Task<> signOutNow() override {
        ++signOuts;
        // Lowered before the signal, so a slot on changed() that asks signedIn() or syncEnabled()
        // already gets false.
        signedInUser = false;
        Q_EMIT changed();
        co_return;
    }
    QCoro::Task<> togglePinWindow() override {
        pinned = !pinned;
        co_return;
    }
    QCoro::Task<> hideWindow() override {
        ++hides;
        co_return;
    }
    // The action is taken by value and so lives in this coroutine's frame while its task runs.
    // That matters for a lambda coroutine, whose captures sit in the lambda object.
    QCoro::Task<bool> withAutoHideSuppressed(std::function<QCoro::Task<bool>()> action) override {
        ++suppressed;
        // Up for as long as the action's task is open, whereas suppressed is a running total:
        // after two finished actions suppressed is 2 and suppressing 0.
        ++suppressing;
        const bool result = co_await action();
        --suppressing;
        co_return result;
    }

    QCoro::Task<std::optional<QString>> showExportSavePanel(QString confirmText,
                                                            QString suggestedName) override {
        // A panel is answered at once, so it adds to the total and leaves suppressing alone.
        ++suppressed;
        panels.append({confirmText, suggestedName});
        // A copy: co_return of a member would move it out.
        std::optional<QString> path = panelPath;
        co_return path;
    }
    QCoro::Task<std::optional<QString>> showImportOpenPanel(QString confirmText) override {
        ++suppressed;
        // An open panel suggests no name; the empty second value keeps both kinds of panel in one
        // list.
        panels.append({confirmText, QString()});
        std::optional<QString> path = panelPath;
        co_return path;
    }

    // The panels asked for (confirm text, suggested name) and the path they answer.
    QList<QPair<QString, QString>> panels;
    // Without a value the panels answer with no path. A path set here stays and answers each later
    // panel too.
    std::optional<QString> panelPath;
    bool pinned = false;
    bool hideTopBar = false;
    bool hideBottomBar = true;
    bool newItemsOnTop = false;
    bool signedInUser = false;
    // Has no effect until signedInUser is set.
    bool syncOn = true;
    bool syncSucceeds = true;
    bool syncThrows = false;
    // Awaited by a sync run before it ends (with its failure when syncThrows).
    std::function<QCoro::Task<>()> beforeSyncEnds;
    QString account = QStringLiteral("@email");
    int syncRuns = 0;
    int authSheets = 0;
    int signOuts = 0;
    int uploadsBeforeSignOut = 0;
    // What the upload attempt before a sign-out leaves queued, and a look at the moment of it.
    qint64 unsentAtSignOut = 0;
    std::function<void()> onUploadBeforeSignOut;
    int hides = 0;
    int suppressed = 0;
    // Suppressions under way.
    int suppressing = 0;
};

class FakeHomeMessages final : public HomeMessages {
  public:
    // One recorded message. Plain toasts give the first three values and keep progress at -1; a
    // progress toast gives all four.
    struct Shown {
        QString text;
        bool error = false;
        QString actionLabel;
        // The progress bar's fill; negative for a message without one.
        double progress = -1;
    };
    void showToast(const QString& text, std::optional<Action> action) override {
        shown.append(Shown{text, false, action ? action->label : QString()});
        // Replaced with each toast, also by nothing, so it belongs to the last entry of shown and
        // not to an earlier message.
        lastAction = action;
    }
    void showErrorToast(const QString& text, std::optional<Action> action) override {
        shown.append(Shown{text, true, action ? action->label : QString()});
        lastAction = action;
    }
    void showProgressToast(const QString& text, double fraction) override {
        shown.append(Shown{text, false, QString(), fraction});
        lastAction.reset();
    }
    // Leaves shown as it is: a test can still read a message after it was hidden.
    void hideToast() override { ++hidden; }
    // Null before the first message, since last() must not be called on an empty list.
    [[nodiscard]] QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    std::optional<Action> lastAction;
    int hidden = 0;
};

// Answers every request from queues filled by the test; records what was asked.
class FakeHomeNavigator final : public HomeNavigator {
  public:
    QCoro::Task<bool> confirm(QString title, QString message) override {
        confirmations.append({title, message});
        // An empty queue means yes. With {false, true} the first question is refused, the second
        // accepted, and a third is accepted by this default.
        const bool answer = confirmAnswers.empty() ? true : confirmAnswers.front();
        if (!confirmAnswers.empty())
            confirmAnswers.pop_front();
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> openPromptEditor(std::optional<QString> promptId,
                                                         std::optional<QString> initialCategoryId) override {
        // A missing id is recorded as an empty string, so the record does not tell the two apart.
        editorRequests.append({promptId.value_or(QString()), initialCategoryId.value_or(QString())});
        // Stands for what the user does while the editor is open, such as saving the prompt whose
        // id editorResult then returns.
        if (onEditor)
            co_await onEditor();
        co_return editorResult;
    }
    QCoro::Task<> openSendPage(QString promptId, QStringList promptIds) override {
        sendRequests.append({promptId, promptIds});
        co_return;
    }
    QCoro::Task<std::optional<QString>> openCategoryDialog(std::optional<QString> categoryId,
                                                           bool showHint) override {
        categoryDialogs.append({categoryId.value_or(QString()), showHint});
        co_return categoryDialogResult;
    }
    QCoro::Task<bool> openSampleLibrary() override {
        ++sampleLibraries;
        co_return false;
    }
    QCoro::Task<ShareResult> shareText(QString text, QRectF) override {
        // Recorded before the failure below, so the text of a share that throws can be checked as
        // well.
        shared.append(text);
        if (shareThrows)
            throw std::runtime_error("share sheet crashed");
        co_return shareResult;
    }

    std::deque<bool> confirmAnswers;
    QList<QPair<QString, QString>> confirmations;
    QList<QPair<QString, QString>> editorRequests;
    std::function<QCoro::Task<>()> onEditor;
    std::optional<QString> editorResult;
    QList<QPair<QString, QStringList>> sendRequests;
    QList<QPair<QString, bool>> categoryDialogs;
    std::optional<QString> categoryDialogResult;
    int sampleLibraries = 0;
    QStringList shared;
    ShareResult shareResult = ShareResult::Success;
    bool shareThrows = false;
};

// A real library file with both holders over it and the fakes of the shell.
struct LibraryFixture {
    // Declared first and so destroyed last: the context, the holders and the fakes go before the
    // database they were built over.
    StateFixture state;
    TranslationSettings translations;
    FakeHomeEnvironment environment;
    FakeHomeMessages messages;
    FakeHomeNavigator navigator;
    std::unique_ptr<CategoriesProvider> categories;
    std::unique_ptr<PromptsProvider> prompts;
    std::unique_ptr<LibraryContext> context;
    // A fixed clock. The context asks for it at each call, so a test may move it after start().
    DateTime now = StateFixture::at(QStringLiteral("2024-06-30T12:00:00Z"));

    static inline const QString device = QStringLiteral("device-1");

    // Writes the row straight to the table, past the holders. Before start() it sets the scene;
    // afterwards it acts as a change from elsewhere, which the lists take up a little later.
    void category(const QString& id, double sort, std::optional<DateTime> deleted = std::nullopt,
                  const QString& origin = {}) {
        state.insertCategory<PromptCategoriesLocalCompanion>(id, device, sort, deleted, origin);
    }
    // The category is not looked up here, so a prompt may name one that has no row.
    void prompt(const QString& id, const QString& categoryId, double sort,
                std::optional<DateTime> deleted = std::nullopt) {
        state.insertPrompt<PromptEntriesLocalCompanion>(id, device, sort, deleted, {}, categoryId);
    }

    // Builds the holders and the context and waits until both lists have loaded.
    void start() {
        categories =
            std::make_unique<CategoriesProvider>(state.preferences, *state.db, *state.service, state.catalog);
        prompts =
            std::make_unique<PromptsProvider>(state.preferences, *state.db, *state.service, state.catalog);
        context.reset(new LibraryContext{
            *categories, *prompts, *state.db, *state.service, state.preferences, environment, messages,
            [this]() -> const AppTranslations& { return *translations.currentTranslations(); },
            [this] { return now; }});
        // The macro keeps the event loop turning while it polls, which lets the asynchronous loads
        // finish. It returns from the function on failure, so start() has to return void.
        QTRY_VERIFY(categories->state().loaded && prompts->state().loaded);
    }

    // Reads the table and not the holder: trashed rows are included, and a change shows here
    // before the lists have caught up.
    [[nodiscard]] QStringList promptIdsInOrder() {
        QStringList ids;
        for (const auto& row : state.rows<PromptEntriesLocalTable>())
            ids.append(row.id);
        return ids;
    }
    [[nodiscard]] QStringList categoryIdsInOrder() {
        QStringList ids;
        for (const auto& row : state.rows<PromptCategoriesLocalTable>())
            ids.append(row.id);
        return ids;
    }
};

} // namespace lw::test
