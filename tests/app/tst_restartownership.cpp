// SPDX-License-Identifier: MIT
// A stop ends everything the start made: the state container's holders and services go
// with stopApp, so that a start after it (in the same process, as a test's restart does)
// runs on new ones only, and no holder of the first run still follows the database or
// the settings of the second. QML's service singletons are the root view's of each start.
#include "tests/support/RunningApp.h"

#include <QMutex>
#include <QQmlEngine>
#include <QQuickView>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using lw::test::RunningApp;

// QtCore's object hooks (the table debugging tools use): a callback at the construction
// and the destruction of every QObject.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int kHookDataVersion = 0;
constexpr int kAddQObject = 3;
constexpr int kRemoveQObject = 4;
constexpr quintptr kMinimumHookVersion = 1;

// Every QObject alive that was made while the tracker was on (some are made on the sync
// database's worker thread, hence the lock).
struct LiveObjects {
    QMutex lock;
    QSet<QObject*> objects;
    bool tracking = false;
};

LiveObjects& live() {
    static LiveObjects l;
    return l;
}

void addObject(QObject* object) {
    LiveObjects& l = live();
    QMutexLocker locker(&l.lock);
    if (l.tracking)
        l.objects.insert(object);
}

void removeObject(QObject* object) {
    LiveObjects& l = live();
    QMutexLocker locker(&l.lock);
    l.objects.remove(object);
}

// Whether `object` was made since tracking began and is alive. (A failing check makes
// objects, so no check runs under the lock.)
bool madeSinceTracking(QObject* object) {
    LiveObjects& l = live();
    QMutexLocker locker(&l.lock);
    return l.objects.contains(object);
}

// The class names of the application's objects (namespace lw) made since tracking began
// and still alive, each once, sorted.
QStringList leftOver() {
    LiveObjects& l = live();
    QMutexLocker locker(&l.lock);
    QSet<QString> names;
    for (QObject* object : std::as_const(l.objects)) {
        const QString name = QString::fromLatin1(object->metaObject()->className());
        if (name.startsWith(u"lw::"_s) && !name.startsWith(u"lw::test::"_s))
            names.insert(name);
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

class TestRestartOwnership : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(qtHookData[kHookDataVersion] >= kMinimumHookVersion, "QtCore has no object hooks");
        QVERIFY2(!qtHookData[kAddQObject] && !qtHookData[kRemoveQObject],
                 "another tool set the object hooks");
        qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&addObject);
        qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&removeObject);
    }

    void cleanupTestCase() {
        qtHookData[kAddQObject] = 0;
        qtHookData[kRemoveQObject] = 0;
    }

    // The holders, the settings holder and the sync status holder are the container's:
    // built on their first read during the start, they go in stopApp.
    void aStopLeavesNoObjectOfTheRunBehind() {
        RunningApp app;
        QVERIFY(restartTracked(app));
        QVERIFY2(!leftOver().isEmpty(), "the tracker saw none of the application's objects");
        app.stop();
        stopTracking();
        const QStringList remaining = leftOver();
        QVERIFY2(remaining.isEmpty(), qPrintable(u"alive after stopApp: "_s + remaining.join(u", "_s)));
    }

    // The services QML reads as singletons are the ones the root view of this start made,
    // not ones QML made for itself or an earlier start left.
    void theQmlSingletonsAreTheRootViewsOfThisStart() {
        RunningApp app;
        QVERIFY(restartTracked(app));
        QQmlEngine* engine = app.window().engine();
        const struct {
            const char* uri;
            const char* name;
        } singletons[] = {
            {"LanternWise.Controls", "Toasts"},    {"LanternWise.Controls", "Theme"},
            {"LanternWise.Controls", "Shell"},     {"LanternWise.I18n", "TranslationBackend"},
            {"LanternWise.Account", "AuthSheets"}, {"LanternWise.SyncImport", "ImportLocalData"},
        };
        for (const auto& singleton : singletons) {
            const int type = qmlTypeId(singleton.uri, 1, 0, singleton.name);
            QVERIFY2(type >= 0, singleton.name);
            QObject* instance = engine->singletonInstance<QObject*>(type);
            QVERIFY2(instance, qPrintable(QString::fromLatin1(singleton.name) + u" has no instance"_s));
            QVERIFY2(madeSinceTracking(instance),
                     qPrintable(QString::fromLatin1(singleton.name) + u" was not made by this start"_s));
            // QML's own instance (made with the type's default constructor) is the
            // engine's; the root view's, which create() hands out, stays C++'s.
            QVERIFY2(QJSEngine::objectOwnership(instance) == QJSEngine::CppOwnership,
                     qPrintable(QString::fromLatin1(singleton.name) + u" was made by QML"_s));
        }
        app.stop();
        stopTracking();
    }

  private:
    // The first start makes what is one per process by design (the language settings);
    // the run that is tracked is the second, on the same profile, as a restart is.
    static bool restartTracked(RunningApp& app) {
        app.writePreferences({});
        if (!app.start() || !lw::test::waitUntil([&] { return app.home() != nullptr; }, 20000))
            return false;
        app.stop();
        {
            QMutexLocker locker(&live().lock);
            live().objects.clear();
            live().tracking = true;
        }
        return app.start() && lw::test::waitUntil([&] { return app.home() != nullptr; }, 20000);
    }

    static void stopTracking() {
        QMutexLocker locker(&live().lock);
        live().tracking = false;
    }
};

QTEST_MAIN(TestRestartOwnership)
#include "tst_restartownership.moc"
