// SPDX-License-Identifier: MIT
// Starts the real executable with empty XDG directories and checks what a first and a
// second start leave in the preference file, and what the log prints.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QRegularExpression kRecordLine(QStringLiteral(
    R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})? [ \[]{1,4}(FINEST|FINER|FINE|CONFIG|INFO|WARNING|SEVERE|SHOUT)\] \[[^\]]+\] .*$)"));

bool isRecordLine(const QString& line) {
    if (!kRecordLine.match(line).hasMatch())
        return false;
    // The bracketed level fills exactly nine characters after the time and a blank.
    const qsizetype levelStart = line.indexOf(QLatin1Char(' '), 11) + 1;
    const qsizetype levelEnd = line.indexOf(QLatin1Char(']'), levelStart) + 1;
    return levelEnd - levelStart == 9;
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    [[nodiscard]] QString prefsPath() const {
        return m_home.filePath(QStringLiteral("config/LanternWise/preferences.json"));
    }

    // Runs the app until start-up has finished, then stops it; returns its standard output.
    QString runOnce(const QStringList& args = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(m_home.filePath(QStringLiteral("run")));
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("LW_RUNNER"), QStringList{QStringLiteral("-v")} + args);
        if (!process.waitForStarted(5000))
            return {};
        QString out;
        QDeadlineTimer deadline(20000);
        while (!out.contains(QStringLiteral("Start-up finished")) && !deadline.hasExpired() &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        process.terminate();
        process.waitForFinished(5000);
        out += QString::fromUtf8(process.readAllStandardOutput());
        return out;
    }

    QJsonObject prefs() const {
        QFile f(prefsPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

  private Q_SLOTS:
    void initTestCase() { QVERIFY(!qEnvironmentVariable("LW_RUNNER").isEmpty()); }

    void firstAndSecondStart() {
        const QString out = runOnce();
        QVERIFY2(out.contains(QStringLiteral("[Init] Start-up finished")), qPrintable(out));
        // Every line is a record, or the error or stack trace of the record before it.
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QVERIFY2(isRecordLine(lines.first()), qPrintable(lines.first()));
        static const QRegularExpression startsWithTime(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:)"));
        for (const QString& line : lines)
            if (startsWithTime.match(line).hasMatch())
                QVERIFY2(isRecordLine(line), qPrintable(line));

        const QJsonObject first = prefs();
        QCOMPARE(first.value(QStringLiteral("version")).toInteger(), 1);
        QCOMPARE(first.value(QStringLiteral("primary_color")).toInteger(), 4278228903ll);
        const QString id = first.value(QStringLiteral("device_id")).toString();
        QVERIFY(QRegularExpression(
                    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch());

        runOnce();
        QCOMPARE(prefs().value(QStringLiteral("device_id")).toString(), id);

        // A broken file is kept aside, logged, and the device id survives it.
        QFile f(prefsPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"version\": 1, \"device_");
        f.close();
        const QString recovered = runOnce();
        QVERIFY2(recovered.contains(QStringLiteral("[WARNING] [PersistenceService]")), qPrintable(recovered));
        QCOMPARE(prefs().value(QStringLiteral("device_id")).toString(), id);
        QCOMPARE(QDir(QFileInfo(prefsPath()).absolutePath())
                     .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files)
                     .size(),
                 1);
    }

    void debugRecordsOnlyWithVerbose() {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config2")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data2")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("LW_RUNNER"), {});
        QVERIFY(process.waitForStarted(5000));
        // Without -v the start-up's FINE record never appears; wait until the first run
        // has written its preferences, then a little longer.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(m_home.filePath(QStringLiteral("config2/LanternWise/preferences.json"))), 20000);
        QTest::qWait(500);
        process.terminate();
        process.waitForFinished(5000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(!out.contains(QStringLiteral("[FINE]")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
