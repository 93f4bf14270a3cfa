// SPDX-License-Identifier: MIT
// The import question: asked after the first run, one at a time, carried out by the
// user's answer, left open when dismissed, failures shown as error toasts.
#include "i18n/locale/TranslationSettings.h"
#include "sync/importchoice/ImportLocalDataController.h"
#include "tests/support/AwaitTask.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace lw;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a real ImportLocalDataController through coroutine actions that write into a Recorder, so
// that a test can compare which action ran and which toasts were shown. actionsFor() binds the
// actions by reference to the Recorder, the translations and a QObject whose name change stands
// for the end of the first run. Each test declares those three before the controller, so that they
// are destroyed after it. One test answers a question per data row; the other holds back the first
// run and then takes the view away.
struct Recorder {
    QStringList calls;
    QStringList toasts;
    bool importSucceeds = true;
    bool discardFails = false;
    bool firstRunDone = true;
};

// Made outside any coroutine: its captures must outlive the tasks.
ImportLocalDataController::Actions actionsFor(Recorder& r, TranslationSettings& translations,
                                              QObject& firstRunSignal) {
    ImportLocalDataController::Actions a;
    a.importData = [&r]() -> QCoro::Task<bool> {
        // Recorded before the result is known, so a failing import still shows up in calls: the
        // "import fails" row expects both the call and a toast.
        r.calls << u"import"_s;
        co_return r.importSucceeds;
    };
    a.discardData = [&r]() -> QCoro::Task<> {
        r.calls << u"discard"_s;
        // The exception is stored in the task and rethrown where the task is awaited. Discard has
        // no result value, so this is how it reports failure, while import reports it by returning
        // false.
        if (r.discardFails)
            throw std::runtime_error("disk full");
        co_return;
    };
    a.awaitFirstRunFlow = [&r, &firstRunSignal]() -> QCoro::Task<> {
        // With the flag set the coroutine finishes without suspending. Otherwise it waits for one
        // name change and does not read the flag again, so the signal alone lets the prompt go on.
        if (!r.firstRunDone)
            co_await qCoro(&firstRunSignal, &QObject::objectNameChanged);
    };
    a.showErrorToast = [&r](const QString& text) { r.toasts << text; };
    // The return type is spelled out because a deduced one would drop the reference and copy the
    // translations.
    a.texts = [&translations]() -> const AppTranslations& { return *translations.currentTranslations(); };
    return a;
}

} // namespace

class TestImportLocalData : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void answers_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("importSucceeds");
        QTest::addColumn<bool>("discardFails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("import") << u"import"_s << true << false << QStringList{u"import"_s} << QStringList{};
        QTest::newRow("import fails") << u"import"_s << false << false << QStringList{u"import"_s}
                                      << QStringList{u"Failed to import local data"_s};
        QTest::newRow("discard") << u"discard"_s << true << false << QStringList{u"discard"_s}
                                 << QStringList{};
        QTest::newRow("discard fails") << u"discard"_s << true << true << QStringList{u"discard"_s}
                                       << QStringList{u"Failed to discard local data"_s};
        // A null choice stands for closing the question without an answer: neither action may run
        // and no toast may appear.
        QTest::newRow("dismissed") << QString() << true << false << QStringList{} << QStringList{};
    }
    void answers() {
        QFETCH(QString, choice);
        QFETCH(bool, importSucceeds);
        QFETCH(bool, discardFails);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, toasts);
        TranslationSettings translations;
        Recorder r;
        r.importSucceeds = importSucceeds;
        r.discardFails = discardFails;
        QObject firstRun;
        ImportLocalDataController controller(actionsFor(r, translations, firstRun));
        QCOMPARE(controller.title(), u"Import local data?"_s);
        QCOMPARE(
            controller.message(),
            u"This device has local prompts from a different account. Import them into this account or discard them."_s);
        QCOMPARE(controller.discardLabel(), u"Discard"_s);
        QCOMPARE(controller.importLabel(), u"Import"_s);
        controller.attachView(true);
        // The answer has to be scheduled before the await below, which returns only when the
        // prompt's task is done. The timer fires once the event loop runs, and by then the
        // question must be open.
        QTimer::singleShot(0, &controller, [&] {
            QVERIFY(controller.open());
            // A second request while the question is shown is dropped.
            controller.promptImportLocalData();
            controller.choose(choice);
        });
        test::awaitTask(controller.promptImportLocalData());
        QVERIFY(!controller.open());
        QVERIFY(!controller.promptInProgress());
        // Whole lists are compared, so an extra entry fails too: if the second request were
        // carried out later, "import" would appear twice.
        QCOMPARE(r.calls, calls);
        QCOMPARE(r.toasts, toasts);
    }

    // Not before the welcome pages are done, and not at all without a view.
    void waitsForFirstRunAndView() {
        TranslationSettings translations;
        Recorder r;
        r.firstRunDone = false;
        QObject firstRun;
        ImportLocalDataController controller(actionsFor(r, translations, firstRun));
        controller.attachView(true);
        QSignalSpy changed(&controller, &ImportLocalDataController::changed);
        controller.promptImportLocalData();
        // Lets the event loop run for a while, so that a question opened too early would be
        // noticed by the next check.
        QTest::qWait(20);
        QVERIFY(!controller.open());
        // A prompt counts as in progress while it still waits for the first run, although nothing
        // is open yet.
        QVERIFY(controller.promptInProgress());
        // The signal is emitted only when the name really changes, here from empty to "done".
        firstRun.setObjectName(u"done"_s);
        QTRY_VERIFY(controller.open());
        controller.choose(u"discard"_s);
        QTRY_VERIFY(!controller.promptInProgress());
        QCOMPARE(r.calls, QStringList{u"discard"_s});

        controller.attachView(false);
        // With the first run done, the missing view is the one thing left that can keep the
        // question from opening. Nobody answers here, so the task must finish by itself.
        r.firstRunDone = true;
        test::awaitTask(controller.promptImportLocalData());
        QVERIFY(!controller.open());
        QVERIFY(!controller.promptInProgress());
        // Still the one discard from the first half of the test.
        QCOMPARE(r.calls.size(), 1);
    }
};

// Runs with a QCoreApplication: timers and queued calls work, and no display is needed.
QTEST_GUILESS_MAIN(TestImportLocalData)
#include "tst_importlocaldata.moc"
