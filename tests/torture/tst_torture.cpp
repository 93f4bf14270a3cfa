// SPDX-License-Identifier: MIT
// Kills torture_driver with SIGKILL at random points of an action (an import of 10,000
// prompts, a reorder of 1,000, a trash of 500, a sync download of 2,000) and checks the library file after
// each kill: PRAGMA integrity_check passes, the file opens with both lists loading, and it holds either all
// or none of the action, all whenever the driver had reported the commit. LW_TORTURE_SEED repeats a run (the
// seed is printed).
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run {
    QString output;
    int exitCode = -1;
    bool crashed = false;
};

Run driver(const QStringList& arguments, int timeoutMs = 60000) {
    QProcess p;
    p.start(QStringLiteral(LW_TORTURE_DRIVER), arguments);
    p.waitForFinished(timeoutMs);
    return {QString::fromUtf8(p.readAllStandardOutput()).trimmed(), p.exitCode(),
            p.exitStatus() == QProcess::CrashExit};
}

void copyFile(const QString& from, const QString& to) {
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
        QFile::remove(to + suffix);
        if (QFile::exists(from + suffix))
            QVERIFY(QFile::copy(from + suffix, to + suffix));
    }
}

} // namespace

class TestTorture : public QObject {
    Q_OBJECT

  private:
    quint32 m_seed = 0;

  private Q_SLOTS:
    void initTestCase() {
        m_seed = qEnvironmentVariableIsSet("LW_TORTURE_SEED")
                     ? quint32(qEnvironmentVariableIntValue("LW_TORTURE_SEED"))
                     : QRandomGenerator::global()->generate();
        qInfo("LW_TORTURE_SEED=%u", m_seed);
    }

    void killDuringAction_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kills");
        // 50 kills in all.
        QTest::newRow("import of 10,000") << u"import"_s << 14;
        QTest::newRow("reorder of 1,000") << u"reorder"_s << 12;
        QTest::newRow("trash of 500") << u"trash"_s << 12;
        QTest::newRow("sync download of 2,000") << u"sync"_s << 12;
    }

    void killDuringAction() {
        QFETCH(QString, action);
        QFETCH(int, kills);
        QRandomGenerator random(m_seed ^ qHash(action));
        QTemporaryDir dir;
        const QString before = dir.filePath(u"before.db"_s);
        const QString work = dir.filePath(u"lantern_wise.db"_s);
        const Run prepared = driver({u"prepare"_s, action, before});
        QVERIFY2(prepared.exitCode == 0, qPrintable(prepared.output));

        // One run left alone: the whole action lands, and how long it takes sets the
        // range of the kill points.
        copyFile(before, work);
        QProcess whole;
        whole.start(QStringLiteral(LW_TORTURE_DRIVER), {u"run"_s, action, work});
        QVERIFY(whole.waitForReadyRead(30000));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(whole.waitForFinished(60000));
        const qint64 durationMs = std::max<qint64>(timer.elapsed(), 20);
        QVERIFY2(whole.readAllStandardOutput().contains("committed"), "the action did not complete");
        const Run wholeCheck = driver({u"check"_s, action, work});
        QCOMPARE(wholeCheck.output, u"all"_s);

        int none = 0;
        int all = 0;
        for (int k = 0; k < kills; ++k) {
            copyFile(before, work);
            QProcess p;
            p.start(QStringLiteral(LW_TORTURE_DRIVER), {u"run"_s, action, work});
            QVERIFY(p.waitForStarted());
            QByteArray output;
            while (!output.contains("started") && p.waitForReadyRead(30000))
                output += p.readAllStandardOutput();
            QVERIFY2(output.contains("started"), "the driver did not start the action");
            const int delayMs = int(random.bounded(quint32(durationMs * 11 / 10 + 1)));
            if (!p.waitForFinished(delayMs)) {
                p.kill();
                p.waitForFinished();
            }
            output += p.readAllStandardOutput();
            const bool committed = output.contains("committed");
            const Run check = driver({u"check"_s, action, work});
            const QString where = u"kill %1 after %2 ms: "_s.arg(k + 1).arg(delayMs);
            QVERIFY2(check.exitCode == 0 && !check.crashed, qPrintable(where + check.output));
            if (committed)
                QVERIFY2(check.output == u"all"_s,
                         qPrintable(where + u"the commit was reported but the file holds "_s + check.output));
            (check.output == u"all"_s ? all : none) += 1;
        }
        qInfo("%s: %d kills in %lld ms of action: %d left none of it, %d all of it", qPrintable(action),
              kills, static_cast<long long>(durationMs), none, all);
    }
};

QTEST_GUILESS_MAIN(TestTorture)
#include "tst_torture.moc"
