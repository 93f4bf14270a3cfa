// SPDX-License-Identifier: MIT
#include "engine/log/Diagnostics.h"
#include "engine/log/EmailMasking.h"
#include "engine/log/Logger.h"

#include <QLoggingCategory>
#include <QTest>

#include <ctime>

using namespace Qt::Literals::StringLiterals;

using namespace lw;

namespace {

// Pins down the text and routing of the logging layer: how a record is laid out as text, which
// records pass the threshold, how Qt's own messages turn into records, and how email addresses and
// Diagnostics are written. Tests that log first build a CapturedLogs, whose sink gathers the
// records, then log and compare what was gathered. Sink and threshold belong to LogRoot and are
// shared by the whole process, so the tests that change them also put them back. Times come from
// one fixed second plus microseconds, which lets expected lines be written out in full.
std::chrono::system_clock::time_point at(int micros) {
    // 2025-03-14 09:26:53 UTC (the test runs with TZ=UTC).
    return std::chrono::system_clock::time_point(std::chrono::seconds(1741944413) +
                                                 std::chrono::microseconds(micros));
}

// The sink keeps a pointer to this object, so it must not be copied or moved while installed, and
// the destructor has to take the sink out before the list is gone.
struct CapturedLogs {
    QList<LogRecord> records;
    CapturedLogs() {
        LogRoot::setSink([this](const LogRecord& r) { records << r; });
    }
    ~CapturedLogs() { LogRoot::setSink({}); }
};

} // namespace

class TestLogger : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Makes the C library read TZ before any record is formatted; the expected texts hold UTC wall
    // time.
    void initTestCase() { tzset(); }

    // The bracketed level is right-aligned in nine characters after one blank: [INFO] takes six,
    // so three blanks of padding plus the separator give four. The fraction has three digits when
    // the microseconds are whole milliseconds (589000 gives .589, 5000 gives .005) and six
    // otherwise (1 gives .000001).
    void recordFormat_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("micros");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("expected");

        QTest::newRow("info has four blanks before the level")
            << int(LogLevel::Info) << 589000 << QString() << QString()
            << "2025-03-14 09:26:53.589    [INFO] [Init] hello";
        QTest::newRow("warning fills the field") << int(LogLevel::Warning) << 589793 << QString() << QString()
                                                 << "2025-03-14 09:26:53.589793 [WARNING] [Init] hello";
        QTest::newRow("severe and fine") << int(LogLevel::Severe) << 0 << QString() << QString()
                                         << "2025-03-14 09:26:53.000  [SEVERE] [Init] hello";
        QTest::newRow("fine") << int(LogLevel::Fine) << 1 << QString() << QString()
                              << "2025-03-14 09:26:53.000001    [FINE] [Init] hello";
        QTest::newRow("error and stack on lines of their own")
            << int(LogLevel::Warning) << 5000 << "boom"
            << "#0 main"
            << "2025-03-14 09:26:53.005 [WARNING] [Init] hello\nboom\n#0 main";
    }

    void recordFormat() {
        QFETCH(int, level);
        QFETCH(int, micros);
        QFETCH(QString, error);
        QFETCH(QString, stack);
        QFETCH(QString, expected);
        LogRecord r;
        r.level = static_cast<LogLevel>(level);
        r.message = QStringLiteral("hello");
        r.loggerName = QStringLiteral("Init");
        r.time = at(micros);
        // An empty column leaves the optional field unset, so rows without an error or stack also
        // check that no extra line is added.
        if (!error.isEmpty())
            r.error = error;
        if (!stack.isEmpty())
            r.stackTrace = stack;
        QCOMPARE(formatLogRecord(r), expected);
    }

    void thresholdDropsRecordsBelowIt() {
        CapturedLogs logs;
        const Logger log(QStringLiteral("CategoriesProvider"));
        LogRoot::setThreshold(LogLevel::Info);
        log.fine(QStringLiteral("dropped"));
        log.info(QStringLiteral("kept"));
        // All lets even fine through and Off stops even severe, so of the four calls only "kept"
        // and "verbose" arrive.
        LogRoot::setThreshold(LogLevel::All);
        log.fine(QStringLiteral("verbose"));
        LogRoot::setThreshold(LogLevel::Off);
        log.severe(QStringLiteral("silenced"));
        LogRoot::setThreshold(LogLevel::Info);
        QCOMPARE(logs.records.size(), 2);
        QCOMPARE(logs.records[0].message, QStringLiteral("kept"));
        QCOMPARE(logs.records[1].message, QStringLiteral("verbose"));
        QCOMPARE(logs.records[1].loggerName, QStringLiteral("CategoriesProvider"));
    }

    void qtMessagesReachNamedLoggers() {
        CapturedLogs logs;
        LogRoot::installQtMessageHandler();
        // Qt debug messages map to Fine, which the usual Info threshold would drop.
        LogRoot::setThreshold(LogLevel::All);
        qWarning("plain warning");
        QLoggingCategory category("lw.custom");
        qCDebug(category) << "debug text";
        // Threshold and message handler are put back before the first QCOMPARE, because a failing
        // one leaves the method at once.
        LogRoot::setThreshold(LogLevel::Info);
        qInstallMessageHandler(nullptr);
        QCOMPARE(logs.records.size(), 2);
        QCOMPARE(logs.records[0].level, LogLevel::Warning);
        QCOMPARE(logs.records[0].loggerName, QStringLiteral("Qt"));
        QCOMPARE(logs.records[1].level, LogLevel::Fine);
        QCOMPARE(logs.records[1].loggerName, QStringLiteral("lw.custom"));
        QCOMPARE(logs.records[1].message, QStringLiteral("debug text"));
    }

    // The first letter and the whole domain stay, the rest of the local part goes, including a
    // tag: bob+x becomes b***. An @ with nothing before it, or a domain without a dot, is left as
    // it stands.
    void emailAddressesAreMasked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << u"Signed out"_s << u"Signed out"_s;
        QTest::newRow("a lone @") << u"@ mention"_s << u"@ mention"_s;
        QTest::newRow("one") << u"Signed in as jane.doe@example.com"_s << u"Signed in as j***@example.com"_s;
        QTest::newRow("quoted, two") << u"\"ann@a.io\" and <bob+x@b.example.org>."_s
                                     << u"\"a***@a.io\" and <b***@b.example.org>."_s;
        QTest::newRow("not an address") << u"user@localhost"_s << u"user@localhost"_s;
    }

    // Texts shown to the user may quote the account's address; the log must not.
    void emailAddressesAreMasked() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(withEmailAddressesMasked(text), expected);
    }

    // Entries print in the order given, not sorted by key (addedIds would otherwise come first),
    // strings go without quotes, and an invalid QVariant prints as null.
    void diagnosticsMap() {
        const Diagnostics d{
            {QStringLiteral("source"), QStringLiteral("local")},
            {QStringLiteral("prevRowCount"), 2},
            {QStringLiteral("addedIds"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
            {QStringLiteral("loaded"), true},
            {QStringLiteral("none"), QVariant()}};
        QCOMPARE(
            d.toString(),
            QStringLiteral("{source: local, prevRowCount: 2, addedIds: [a, b], loaded: true, none: null}"));
        QCOMPARE(Diagnostics().toString(), QStringLiteral("{}"));
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
