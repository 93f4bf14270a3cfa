// SPDX-License-Identifier: MIT
#pragma once
// The whole application in the test's process, started as the runner starts it: the
// runner's panel window with its window and screen facilities, its desktop integration
// (the native channel, the termination handshake), the real start-up and views, over a
// profile of its own in a temporary folder. The tray and the global hotkeys are fakes the
// test can read (none of them needs a desktop here). Pages are driven by QTest key and
// mouse events on items found by objectName, and waited on by their properties.
#include "engine/platform/InstanceActivation.h"
#include "tests/support/FakeHotKeys.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickView;

namespace lw::test {

class RunningApp {
  public:
    // A new, empty profile; nothing starts yet.
    RunningApp();
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // Before start(): preferences the profile holds as if an earlier run had written them.
    // `pastWelcome` adds what a finished welcome page leaves, so the home page shows.
    void writePreferences(const QJsonObject& values, bool pastWelcome = true);
    // Starts the application with `arguments` and waits (up to 20 s) until its window shows
    // a root view. False (with the reason as a test warning) when it did not.
    [[nodiscard]] bool start(const QStringList& arguments = {});
    // Ends it as the runner does after its event loop: the views, then the services, then
    // the window. The profile stays, so a second start() is a restart.
    void stop();
    [[nodiscard]] bool running() const { return m_window != nullptr; }

    [[nodiscard]] QQuickView& window() const;
    [[nodiscard]] QString profilePath() const { return m_profile.path(); }
    [[nodiscard]] QString databasePath() const;
    [[nodiscard]] QString preferencesPath() const;
    // The preference file as it is on disk now.
    [[nodiscard]] QJsonObject preferences() const;
    FakeHotKeys& hotKeys() { return m_hotKeys; }
    // Later starts handed over to this one, as the runner's single-instance socket reports
    // them: emit activated(arguments) to be a second start with those arguments.
    InstanceActivation& instanceActivation() { return m_activation; }

    // The home page's controller, once the home page is on screen (null before). The
    // application's classes stay inside its library: tests read and call it through its
    // properties and invokable methods.
    [[nodiscard]] QObject* home() const;

    // The page on top of the page stack, once no page is moving in or out (null while one
    // is); waitForPage waits up to `ms` for the page named `objectName` to be that page.
    [[nodiscard]] QQuickItem* currentPage() const;
    bool waitForPage(const QString& objectName, int ms = 10000) const;

    // The first item named `objectName` that is visible (popups included: they live in the
    // window's overlay); with `visibleOnly` false, the first one at all.
    [[nodiscard]] QQuickItem* item(const QString& objectName, bool visibleOnly = true) const;
    [[nodiscard]] QList<QQuickItem*> items(const QString& objectName, bool visibleOnly = true) const;
    // Waits up to `ms` for a visible item of that name; null when none came.
    QQuickItem* waitForItem(const QString& objectName, int ms = 10000) const;
    // The item that has the keys now, and its objectName or that of its nearest named parent.
    [[nodiscard]] QQuickItem* focusItem() const;
    [[nodiscard]] QString focusName() const;

    // Keyboard and pointer as a user: keys go to the window's focus item, clicks to the
    // middle of the item (or `at`, in its own coordinates).
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1);
    void type(const QString& text);
    void click(QQuickItem* item, std::optional<QPointF> at = std::nullopt);
    // Every visible text below the window's content item (labels, fields, buttons' texts).
    [[nodiscard]] QStringList visibleTexts() const;

  private:
    struct Runner;
    QTemporaryDir m_profile;
    FakeHotKeys m_hotKeys;
    InstanceActivation m_activation;
    std::unique_ptr<Runner> m_runner;
    QQuickView* m_window = nullptr;
};

// Every visible text below `item` (labels, fields, buttons' texts), as visibleTexts() reads
// the whole window.
[[nodiscard]] QStringList visibleTextsBelow(QQuickItem* item);

// Waits until `condition` holds, up to `ms`, running the event loop meanwhile.
[[nodiscard]] bool waitUntil(const std::function<bool()>& condition, int ms = 10000);

} // namespace lw::test
