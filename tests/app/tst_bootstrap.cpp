// SPDX-License-Identifier: MIT
#include "app/core/Container.h"
#include "app/core/ProcessFlags.h"
#include "app/core/Providers.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/LaunchArguments.h"
#include "app/startup/StartupSteps.h"
#include "engine/log/Logger.h"
#include "tests/support/AwaitTask.h"

#include <QTest>

using namespace lw;
using lw::test::awaitTask;

namespace {

PersistenceService* const kPersistence = reinterpret_cast<PersistenceService*>(0x10);
PowerSyncService* const kSync = reinterpret_cast<PowerSyncService*>(0x20);

// Each step runs to its end without suspending, so `order` holds the steps exactly as they were
// called.
class FakeSteps final : public StartupSteps {
  public:
    QStringList order;
    bool desktop = true;
    // The name of the one step that is to throw, spelled as that step passes it to step().
    QString failAt;

    void step(const QString& name) {
        // Recorded before the throw, so a failing step is still the last entry in `order`;
        // otherFailuresEndStartUp relies on this.
        order << name;
        if (name == failAt)
            throw StateError(name + QStringLiteral(" failed"));
    }

    QCoro::Task<void> registerUrlProtocol() override {
        step(QStringLiteral("protocol"));
        // The co_return makes this a coroutine, so what step() throws is kept in the task and
        // comes out where the task is awaited, not at the call.
        co_return;
    }
    QCoro::Task<PersistenceService*> initPreferences() override {
        step(QStringLiteral("preferences"));
        co_return kPersistence;
    }
    QCoro::Task<PowerSyncService*> createSyncService(PersistenceService&) override {
        step(QStringLiteral("sync"));
        co_return kSync;
    }
    bool isDesktop() const override { return desktop; }
    QCoro::Task<void> initTray() override {
        step(QStringLiteral("tray"));
        co_return;
    }
    QCoro::Task<void> initWindowManagement() override {
        step(QStringLiteral("windows"));
        co_return;
    }
    QCoro::Task<void> applyInitialWindowGeometry(PersistenceService&) override {
        step(QStringLiteral("geometry"));
        co_return;
    }
    QCoro::Task<std::optional<quint32>> resolveSystemAccentColor() override {
        step(QStringLiteral("accent"));
        co_return 0xFF005AC1u;
    }
};

} // namespace

class TestBootstrap : public QObject {
    Q_OBJECT

    QList<LogRecord> m_records;

    // Drives the start-up task to its end and lets its exception through to the caller. The log
    // records of the run gather in m_records.
    std::unique_ptr<Container> boot(FakeSteps& steps, QStringList args = {}) {
        return awaitTask(
            bootstrapApp(std::move(args), steps, [this](const LogRecord& r) { m_records << r; }));
    }

  private Q_SLOTS:
    void init() { m_records.clear(); }
    // The sink captures this test object, so it is taken out after each test and each data row,
    // also after a failed one.
    void cleanup() { LogRoot::setSink({}); }

    void stepsRunInOrderAndFillTheContainer() {
        FakeSteps steps;
        auto container = boot(steps);
        QCOMPARE(steps.order,
                 (QStringList{"protocol", "preferences", "sync", "tray", "windows", "geometry", "accent"}));
        QCOMPARE(container->read(persistenceProvider), kPersistence);
        QCOMPARE(container->read(powerSyncServiceProvider), kSync);
        QCOMPARE(container->read(launchArgumentsProvider), QStringList{});
        QCOMPARE(container->read(accentColorProvider), std::optional<quint32>(0xFF005AC1u));
        QVERIFY(processFlags().showWindowAtStart);
    }

    void nonDesktopSkipsTrayAndWindow() {
        FakeSteps steps;
        steps.desktop = false;
        // The container is not needed here and goes at once; only the recorded steps count.
        boot(steps);
        QCOMPARE(steps.order, (QStringList{"protocol", "preferences", "sync", "accent"}));
    }

    void trayFailureIsLoggedAndStartUpContinues() {
        FakeSteps steps;
        steps.failAt = QStringLiteral("tray");
        auto container = boot(steps);
        // The step after the failed one still ran, up to the last of all.
        QCOMPARE(steps.order.last(), QStringLiteral("accent"));
        // An exact count: a further record reaching the sink during this start-up would fail the
        // test too.
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records[0].loggerName, QStringLiteral("Init"));
        QCOMPARE(m_records[0].level, LogLevel::Warning);
        QCOMPARE(m_records[0].message, QStringLiteral("Initializing tray failed: tray failed"));
        // Compares from the level onwards and leaves open what the formatted line holds before it.
        QVERIFY(formatLogRecord(m_records[0])
                    .contains(QStringLiteral(" [WARNING] [Init] Initializing tray failed: tray failed")));
    }

    void otherFailuresEndStartUp_data() {
        QTest::addColumn<QString>("failAt");
        // The tray has no row, since its failure is only logged.
        for (const char* name : {"preferences", "sync", "windows", "geometry"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void otherFailuresEndStartUp() {
        QFETCH(QString, failAt);
        FakeSteps steps;
        steps.failAt = failAt;
        QVERIFY_THROWS_EXCEPTION(StateError, boot(steps));
        QCOMPARE(steps.order.last(), failAt);
        // "accent" comes last in a full run, so its absence shows that nothing carried on after
        // the failure.
        QVERIFY(!steps.order.contains(QStringLiteral("accent")));
    }

    void launchArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<bool>("atLogin");
        // A flag counts only as a whole argument in its exact case: "-v" between "x" and "y" is
        // found, while "-vv", "-v=1" and "-Startup" are not.
        QTest::newRow("none") << QStringList{} << false << false;
        QTest::newRow("-v among others") << QStringList{"x", "-v", "y"} << true << false;
        QTest::newRow("--verbose") << QStringList{"--verbose"} << true << false;
        QTest::newRow("-v=1 is not verbose") << QStringList{"-v=1"} << false << false;
        QTest::newRow("-vv is not verbose") << QStringList{"-vv"} << false << false;
        QTest::newRow("--verbose=true is not verbose") << QStringList{"--verbose=true"} << false << false;
        QTest::newRow("/startup") << QStringList{"/startup"} << false << true;
        QTest::newRow("-startup") << QStringList{"-startup"} << false << true;
        QTest::newRow("-Startup differs in case") << QStringList{"-Startup"} << false << false;
        QTest::newRow("--startup is not it") << QStringList{"--startup"} << false << false;
    }

    void launchArguments() {
        QFETCH(QStringList, args);
        QFETCH(bool, verbose);
        QFETCH(bool, atLogin);
        QCOMPARE(isVerboseLaunch(args), verbose);
        QCOMPARE(isStartAtLogin(args), atLogin);
        FakeSteps steps;
        // boot() takes the list by value, so `args` is still whole for the comparison with the
        // container below.
        auto container = boot(steps, args);
        QCOMPARE(LogRoot::threshold(), verbose ? LogLevel::All : LogLevel::Info);
        QCOMPARE(processFlags().showWindowAtStart, !atLogin);
        QCOMPARE(container->read(launchArgumentsProvider), args);
        // The threshold outlives the container; without this a verbose row would leave it at All
        // for the tests that follow.
        LogRoot::setThreshold(LogLevel::Info);
    }

    void slotsWithoutOverrideFail() {
        Container container;
        // Gives the text of the StateError, or "no failure" when the read succeeds, so that a
        // missing exception shows up as a plain mismatch.
        const auto message = [&](auto&& read) -> QString {
            try {
                read();
            } catch (const StateError& e) {
                return e.message();
            }
            return QStringLiteral("no failure");
        };
        QCOMPARE(message([&] { (void)container.read(persistenceProvider); }),
                 QStringLiteral("persistenceProvider not initialized"));
        QCOMPARE(message([&] { (void)container.read(powerSyncServiceProvider); }),
                 QStringLiteral("powerSyncServiceProvider not initialized"));
        QCOMPARE(message([&] { (void)container.read(accentColorProvider); }),
                 QStringLiteral("not initialized"));
        // Unlike the three slots above, this one has a default: an empty list.
        QCOMPARE(container.read(launchArgumentsProvider), QStringList{});
    }

    void lazySlotIsBuiltOnce() {
        int built = 0;
        // A second build would return 2, so both the value read and the counter would give it
        // away.
        const Slot<int> counter{QStringLiteral("counter"), {}, {}, [&](Container&) { return ++built; }};
        Container container;
        QCOMPARE(container.read(counter), 1);
        QCOMPARE(container.read(counter), 1);
        QCOMPARE(built, 1);
    }

    // What a factory adopts goes when the container is emptied, newest first (so each
    // before what it was built on); overrides stay their giver's, and an object that
    // went with its parent is not deleted again.
    void theContainerDeletesWhatItAdopted() {
        // Declared first so that it is destroyed last: the rebuilt "base" and `given` still append
        // to it when they go at the end of the test.
        QStringList gone;
        const auto track = [&gone](QObject* object, const QString& name) {
            object->setObjectName(name);
            QObject::connect(object, &QObject::destroyed, [&gone, name] { gone.append(name); });
            return object;
        };
        // Lives on the stack, so the container must not delete it; its name must stay out of
        // `gone` throughout.
        QObject given;
        track(&given, QStringLiteral("given"));
        std::unique_ptr<QObject> parent(track(new QObject, QStringLiteral("parent")));
        const Slot<QObject*> givenSlot{QStringLiteral("given"), QStringLiteral("none"), {}, {}};
        const Slot<QObject*> base{QStringLiteral("base"), {}, {}, [&](Container& c) {
                                      return c.adopt(track(new QObject, QStringLiteral("base")));
                                  }};
        // Reads `base` before making its own object, so "base" is adopted first and must be
        // deleted second.
        const Slot<QObject*> onBase{QStringLiteral("onBase"), {}, {}, [&](Container& c) {
                                        (void)c.read(base);
                                        return c.adopt(track(new QObject, QStringLiteral("onBase")));
                                    }};
        // This object has two claims on it: the container adopts it, and its QObject parent
        // deletes it.
        const Slot<QObject*> child{QStringLiteral("child"), {}, {}, [&](Container& c) {
                                       return c.adopt(
                                           track(new QObject(parent.get()), QStringLiteral("child")));
                                   }};

        Container container;
        container.setOverride(givenSlot, &given);
        (void)container.read(child);
        (void)container.read(onBase);
        QCOMPARE(container.read(givenSlot), &given);
        // A QObject emits destroyed() before it deletes its children, hence "parent" ahead of
        // "child".
        parent.reset();
        QCOMPARE(gone, QStringList({QStringLiteral("parent"), QStringLiteral("child")}));

        // Adopted were child, base, onBase. Going backwards, onBase and base are deleted, and
        // child, already gone, adds no second entry.
        container.clear();
        QCOMPARE(gone, QStringList({QStringLiteral("parent"), QStringLiteral("child"),
                                    QStringLiteral("onBase"), QStringLiteral("base")}));
        // Clearing drops the override as well, though not the object it pointed to.
        QVERIFY(!container.has(givenSlot));
        // A read after the clear builds anew.
        QCOMPARE(container.read(base)->objectName(), QStringLiteral("base"));
        // Still four: the new "base" is alive, and `given` was never deleted.
        QCOMPARE(gone.size(), 4);
    }
};

// The steps are fakes that open no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
