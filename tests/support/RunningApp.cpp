// SPDX-License-Identifier: MIT
#include "tests/support/RunningApp.h"

#include "app/AppMain.h"
#include "engine/AppHost.h"
#include "engine/channel/BinaryMessenger.h"
#include "runner/MainPanelWindow.h"
#include "runner/PanelWindowManager.h"
#include "runner/QtScreenInfo.h"
#include "runner/desktop/DesktopRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace lw::test {

// What the runner's main() makes, in the order it makes and ends them.
struct RunningApp::Runner {
    // Members are destroyed in reverse order. The engine comes first because the window is built
    // on it and must go before it.
    QQmlEngine engine;
    std::unique_ptr<MainPanelWindow> window;
    std::unique_ptr<PanelWindowManager> windowManager;
    QtScreenInfo screens;
    MessengerPair messengers;
    std::unique_ptr<DesktopRunner> desktop;
    // Holds plain pointers to the members above, so it is declared after them and destroyed before
    // them.
    AppHost host;
};

namespace {

// Goes depth first, a parent before its children, and this order decides which item item()
// returns. With visibleOnly, an invisible item ends the search of its whole branch.
void collect(QQuickItem* item, const QString& name, bool visibleOnly, QList<QQuickItem*>& out) {
    if (!item || (visibleOnly && !item->isVisible()))
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, visibleOnly, out);
}

void collectTexts(QQuickItem* item, QStringList& out) {
    // opacity() is the item's own value, not multiplied by its parents'. Stopping here is what
    // leaves out a child of opacity 1 under a parent of opacity 0.
    if (!item || !item->isVisible() || item->opacity() == 0)
        return;
    // Compared by class name because Qt keeps these classes in private headers. inherits() also
    // accepts types derived from them, such as the text fields of Qt Quick Controls.
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") ||
        item->inherits("QQuickTextInput")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            out.append(text);
    }
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

} // namespace

// The condition is tested before the deadline, so even 0 ms gives it one try. The application runs
// in this thread and gets on only while events are processed here.
bool waitUntil(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

RunningApp::RunningApp() {
    const QString root = m_profile.path();
    for (const char* dir : {"config", "data", "cache", "state", "runtime"})
        QDir().mkpath(root + u'/' + QLatin1String(dir));
    QFile::setPermissions(root + u"/runtime"_s,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The environment belongs to the whole test process: the object made last decides the folders,
    // and code that read the paths earlier keeps the old ones.
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + u"/config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (root + u"/data"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + u"/cache"_s).toUtf8());
    qputenv("XDG_STATE_HOME", (root + u"/state"_s).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + u"/runtime"_s).toUtf8());
}

RunningApp::~RunningApp() {
    // Members are destroyed after this body, so the application ends while its profile still
    // exists.
    stop();
}

QString RunningApp::preferencesPath() const {
    return m_profile.filePath(u"config/LanternWise/preferences.json"_s);
}

QString RunningApp::databasePath() const {
    return m_profile.filePath(u"data/LanternWise/lantern_wise.db"_s);
}

// A missing file, broken JSON or a top level that is not an object all give an empty object, which
// writePreferences() then fills.
QJsonObject RunningApp::preferences() const {
    QFile file(preferencesPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Merges into what is stored: {"version":1,"a":1} with {"a":2} becomes {"version":1,"a":2}. The
// version is added only when absent and before the values, so a version among them wins.
void RunningApp::writePreferences(const QJsonObject& values, bool pastWelcome) {
    QJsonObject all = preferences();
    if (pastWelcome && !all.contains(u"version"_s))
        all.insert(u"version"_s, 1);
    for (auto it = values.begin(); it != values.end(); ++it)
        all.insert(it.key(), it.value());
    QDir().mkpath(QFileInfo(preferencesPath()).path());
    QFile file(preferencesPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(all).toJson());
}

// A second call restarts the application on the same profile, with the preferences and database
// the first run left. After false the runner still exists until stop(); a window that merely stays
// inactive gives a warning and true.
bool RunningApp::start(const QStringList& arguments) {
    stop();
    // The profile's folders are named after the application, as the runner's are.
    QCoreApplication::setApplicationName(u"LanternWise"_s);
    m_runner = std::make_unique<Runner>();
    Runner& r = *m_runner;
    prepareApp(r.engine);
    r.window = std::make_unique<MainPanelWindow>(&r.engine);
    r.windowManager = std::make_unique<PanelWindowManager>(*r.window);
    r.host.arguments = arguments;
    r.host.view = r.window.get();
    r.host.messenger = &r.messengers.appSide();
    r.desktop = std::make_unique<DesktopRunner>(r.messengers.hostSide(), *r.window);
    // Must come before the assignments below, which replace whatever it set for the same
    // facilities.
    r.desktop->provide(r.host.facilities);
    r.host.facilities.windowManager = r.windowManager.get();
    r.host.facilities.screenInfo = &r.screens;
    r.host.facilities.hotKeys = &m_hotKeys;
    r.host.facilities.instanceActivation = &m_activation;
    m_window = r.window.get();
    startApp(r.host);
    // Both are needed, since a window can be visible before its QML has produced a root item.
    const bool shown = waitUntil([this] { return m_window->isVisible() && m_window->rootObject(); }, 20000);
    if (!shown) {
        qWarning("the application's window did not show a root view within 20 s");
        return false;
    }
    m_window->requestActivate();
    if (!QTest::qWaitForWindowActive(m_window, 5000))
        qWarning("the application's window did not become active");
    return true;
}

// Does nothing when no runner exists, so start(), the destructor and a test may each call it.
void RunningApp::stop() {
    if (!m_runner)
        return;
    stopApp();
    // Cleared before the window is destroyed, so that items(), focusItem() and visibleTexts()
    // answer empty instead of following a dead pointer.
    m_window = nullptr;
    // The runner's order: the desktop integration and the window facilities before the window.
    m_runner->desktop.reset();
    m_runner->windowManager.reset();
    m_runner->window.reset();
    finishApp();
    m_runner.reset();
    // Objects given to deleteLater() during the shutdown would otherwise wait for an event loop
    // and could last into the next start().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// May be called only between start() and stop(), since the pointer is not checked.
QQuickView& RunningApp::window() const {
    return *m_window;
}

QObject* RunningApp::home() const {
    QQuickItem* page = item(u"homePage"_s);
    return page ? page->property("home").value<QObject*>() : nullptr;
}

// Null while the stack is in a transition, which waitForPage() takes as not there yet.
QQuickItem* RunningApp::currentPage() const {
    QQuickItem* stack = item(u"pageStack"_s, false);
    if (!stack || stack->property("busy").toBool())
        return nullptr;
    return stack->property("currentItem").value<QQuickItem*>();
}

bool RunningApp::waitForPage(const QString& objectName, int ms) const {
    return waitUntil(
        [&] {
            QQuickItem* page = currentPage();
            return page && page->objectName() == objectName;
        },
        ms);
}

QList<QQuickItem*> RunningApp::items(const QString& objectName, bool visibleOnly) const {
    QList<QQuickItem*> out;
    if (m_window)
        collect(m_window->contentItem(), objectName, visibleOnly, out);
    return out;
}

QQuickItem* RunningApp::item(const QString& objectName, bool visibleOnly) const {
    const QList<QQuickItem*> found = items(objectName, visibleOnly);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem* RunningApp::waitForItem(const QString& objectName, int ms) const {
    // Each try overwrites the result, so after a timeout it is null from the last one.
    QQuickItem* found = nullptr;
    (void)waitUntil([&] { return (found = item(objectName)) != nullptr; }, ms);
    return found;
}

QQuickItem* RunningApp::focusItem() const {
    return m_window ? m_window->activeFocusItem() : nullptr;
}

// Focus often sits on an unnamed inner item, so the nearest named ancestor answers for it.
QString RunningApp::focusName() const {
    for (QQuickItem* it = focusItem(); it; it = it->parentItem())
        if (!it->objectName().isEmpty())
            return it->objectName();
    return {};
}

void RunningApp::key(Qt::Key key, Qt::KeyboardModifiers modifiers, int times) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(m_window, key, modifiers);
}

// Goes by code point, so a character outside the basic plane is one event with both surrogates.
// "a" is sent as Key_A with the text "a"; "é" and "-" go as Key_unknown and count by their text
// alone.
void RunningApp::type(const QString& text) {
    for (const uint codePoint : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        const QChar upper = one.size() == 1 ? one.at(0).toUpper() : QChar();
        const bool plain = upper.unicode() < 0x80 && upper.isLetterOrNumber();
        const Qt::Key code =
            plain ? Qt::Key(upper.unicode()) : (one == u" "_s ? Qt::Key_Space : Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, m_window, code, one, Qt::NoModifier);
    }
}

// The point is in the target's own coordinates, its centre by default. The click goes to the
// window at that place, so an item lying on top receives it instead.
void RunningApp::click(QQuickItem* target, std::optional<QPointF> at) {
    if (!target)
        return;
    const QPointF local = at.value_or(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, target->mapToScene(local).toPoint());
}

// The item's own text is included; a null or hidden item gives an empty list.
QStringList visibleTextsBelow(QQuickItem* item) {
    QStringList out;
    collectTexts(item, out);
    return out;
}

QStringList RunningApp::visibleTexts() const {
    return m_window ? visibleTextsBelow(m_window->contentItem()) : QStringList();
}

} // namespace lw::test
