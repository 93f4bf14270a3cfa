// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lw {

// What the library pages use of the app shell. The application implements these over
// its settings holder, window and messages; tests give fakes.

// The settings the main page reads, the sign-in state and the window actions.
class HomeEnvironment : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~HomeEnvironment() override = default;

    [[nodiscard]] virtual bool keepOnTop() const = 0;
    [[nodiscard]] virtual bool hideTopBarOnScroll() const = 0;
    [[nodiscard]] virtual bool hideBottomBarOnScroll() const = 0;
    [[nodiscard]] virtual bool newOnTop() const = 0;
    [[nodiscard]] virtual bool expandDef() const = 0;
    [[nodiscard]] virtual bool signedIn() const = 0;
    // Sync is on: a user is signed in and the synced tables hold their rows.
    [[nodiscard]] virtual bool syncEnabled() const = 0;
    // The signed-in account as the sign-out question names it ("@email" when the backend
    // knows no user).
    [[nodiscard]] virtual QString accountText() const = 0;
    [[nodiscard]] virtual bool isDesktop() const = 0;

    // A sync run now; true when it ended without error.
    virtual QCoro::Task<bool> syncNow() = 0;
    // The sign-in sheet; completes when it has closed (the new state comes by changed()).
    virtual QCoro::Task<> showAuthSheet() = 0;
    // A bounded attempt to upload the queued changes before a sign-out; yields how many
    // did not reach the account. Never fails.
    virtual QCoro::Task<qint64> uploadBeforeSignOut() = 0;
    // Ends this device's session at once (what is still queued stays on the device).
    virtual QCoro::Task<> signOutNow() = 0;
    virtual QCoro::Task<> togglePinWindow() = 0;
    virtual QCoro::Task<> hideWindow() = 0;
    // Runs `action` while losing the focus does not hide the window.
    virtual QCoro::Task<bool> withAutoHideSuppressed(std::function<QCoro::Task<bool>()> action) = 0;
    // The runner's save panel for a JSON file with a suggested name, and its open panel
    // for one JSON file, each with its confirm button's text, while the window stays up;
    // the chosen path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> showExportSavePanel(QString confirmText,
                                                                    QString suggestedName) = 0;
    virtual QCoro::Task<std::optional<QString>> showImportOpenPanel(QString confirmText) = 0;

  Q_SIGNALS:
    // A setting above, the sign-in or the sync state changed.
    void changed();
};

// The floating messages of the window.
class HomeMessages {
  public:
    struct Action {
        QString label;
        std::function<void()> run;
    };

    HomeMessages() = default;
    HomeMessages(const HomeMessages&) = delete;
    HomeMessages& operator=(const HomeMessages&) = delete;
    virtual ~HomeMessages() = default;

    // 4 s information message.
    virtual void showToast(const QString& text, std::optional<Action> action = std::nullopt) = 0;
    // 10 s error message; never fails.
    virtual void showErrorToast(const QString& text, std::optional<Action> action = std::nullopt) = 0;
    // An information message with a progress bar filled to `fraction` (0 … 1). Shown again
    // with the same text, it is the same message moving on (and its 4 s start again).
    virtual void showProgressToast(const QString& text, double fraction) = 0;
    virtual void hideToast() = 0;
};

// The outcome of the share sheet.
enum class ShareResult { Success, Dismissed, Unavailable };

// The pages and dialogs the main page opens; each completes when the page or dialog has
// closed. Implemented by the view (PageRequests) and by tests.
class HomeNavigator {
  public:
    HomeNavigator() = default;
    HomeNavigator(const HomeNavigator&) = delete;
    HomeNavigator& operator=(const HomeNavigator&) = delete;
    virtual ~HomeNavigator() = default;

    // True only when the confirm button was pressed.
    virtual QCoro::Task<bool> confirm(QString title, QString message) = 0;
    // The editor for `promptId` (none: a new prompt with the initial category); the id
    // of the saved prompt, or none.
    virtual QCoro::Task<std::optional<QString>>
    openPromptEditor(std::optional<QString> promptId, std::optional<QString> initialCategoryId) = 0;
    // The send page of a prompt with the ordered ids of all live prompts.
    virtual QCoro::Task<> openSendPage(QString promptId, QStringList promptIds) = 0;
    // The category dialog (none: a new category); the saved id or none.
    virtual QCoro::Task<std::optional<QString>> openCategoryDialog(std::optional<QString> categoryId,
                                                                   bool showHint) = 0;
    // The sample library; true when samples were added.
    virtual QCoro::Task<bool> openSampleLibrary() = 0;
    // The share sheet with a text, anchored at a rectangle of the window (may be empty).
    virtual QCoro::Task<ShareResult> shareText(QString text, QRectF anchor) = 0;
};

} // namespace lw
