// SPDX-License-Identifier: MIT
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroSignal>
#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

using namespace lw;

namespace {

struct DetachedTaskLogs {
    QList<LogRecord> records;
    DetachedTaskLogs() {
        LogRoot::setSink([this](const LogRecord& r) { records << r; });
    }
    ~DetachedTaskLogs() { LogRoot::setSink({}); }
};

// What a task waits on before it ends; the test says when.
class TaskGate : public QObject {
    Q_OBJECT
  Q_SIGNALS:
    void opened();
};

enum class TaskEnd { None, App, Std, Other };

QCoro::Task<> endAfter(TaskGate* gate, int* ended, TaskEnd failure) {
    co_await qCoro(gate, &TaskGate::opened);
    ++*ended;
    switch (failure) {
    case TaskEnd::None:
        co_return;
    case TaskEnd::App:
        throw StateError(u"persistenceProvider not initialized"_s);
    case TaskEnd::Std:
        throw std::runtime_error("disk I/O error");
    case TaskEnd::Other:
        throw 42;
    }
}

} // namespace

class TestDetachedTask : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The task is still running when runDetached returns; its end is reported then, with
    // the text of whatever it threw, and nothing reaches the event loop.
    void failureIsReportedWhenTheTaskEnds_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("ends well") << int(TaskEnd::None) << QString();
        QTest::newRow("the application's error")
            << int(TaskEnd::App) << u"persistenceProvider not initialized"_s;
        QTest::newRow("a standard exception") << int(TaskEnd::Std) << u"disk I/O error"_s;
        QTest::newRow("anything else") << int(TaskEnd::Other) << u"unknown error"_s;
    }
    void failureIsReportedWhenTheTaskEnds() {
        QFETCH(int, failure);
        QFETCH(QString, text);
        DetachedTaskLogs logs;
        TaskGate gate;
        QStringList handled;
        int ended = 0;
        runDetached(endAfter(&gate, &ended, TaskEnd(failure)), Logger(u"Detached"_s), u"Saving failed"_s);
        runDetached(endAfter(&gate, &ended, TaskEnd(failure)), [&handled] { handled << currentErrorText(); });
        QCOMPARE(ended, 0);

        Q_EMIT gate.opened();
        // Each task's failure is handled as the task ends, before control goes back.
        QTRY_COMPARE(ended, 2);
        if (text.isEmpty()) {
            QVERIFY(logs.records.isEmpty());
            QVERIFY(handled.isEmpty());
            return;
        }
        QCOMPARE(logs.records.size(), 1);
        const LogRecord& record = logs.records.first();
        QCOMPARE(record.level, LogLevel::Warning);
        QCOMPARE(record.loggerName, u"Detached"_s);
        QCOMPARE(record.message, u"Saving failed"_s);
        QCOMPARE(record.error, std::optional<QString>(text));
        QCOMPARE(handled, QStringList{text});
    }
};

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detachedtask.moc"
