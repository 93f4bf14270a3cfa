// SPDX-License-Identifier: MIT
// The library file is the user's own: created 0600 before SQLite opens it, an older file
// made so, and the WAL and shared-memory files SQLite adds beside it follow its mode.
#include "app/startup/PrivateDatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace lw;

namespace {

int databaseFileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Opens the file as the sync client does (WAL), writes a row, and keeps it open while the
// caller looks at the files.
struct WalDatabaseHandle {
    sqlite3* db = nullptr;
    explicit WalDatabaseHandle(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
    }
    bool write() {
        return sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1);",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WalDatabaseHandle() { sqlite3_close(db); }
};

} // namespace

class TestPrivateDatabaseFile : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void theFileAndItsCompanionsAreTheOwnersOnly_data() {
        QTest::addColumn<int>("existingMode"); // -1: no file yet
        QTest::newRow("a new file") << -1;
        QTest::newRow("an older file readable by all") << 0644;
        QTest::newRow("an older file writable by the group") << 0660;
    }
    void theFileAndItsCompanionsAreTheOwnersOnly() {
        QFETCH(int, existingMode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lantern_wise.db"));
        if (existingMode >= 0) {
            {
                WalDatabaseHandle before(path);
                QVERIFY(before.write());
            }
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)) == 0);
        }
        // The mask of a desktop session lets others read what SQLite creates.
        const struct SessionMask {
            mode_t before = ::umask(022);
            ~SessionMask() { ::umask(before); }
        } mask;
        preparePrivateDatabaseFile(path);
        QCOMPARE(databaseFileMode(path), 0600);
        {
            WalDatabaseHandle db(path);
            QVERIFY(existingMode >= 0 || db.write());
            QCOMPARE(databaseFileMode(path), 0600);
            for (const char* companion : {"-wal", "-shm"}) {
                if (QFileInfo::exists(path + QLatin1String(companion)))
                    QCOMPARE(databaseFileMode(path + QLatin1String(companion)), 0600);
            }
        }
        // The rows of an older file are kept.
        if (existingMode >= 0) {
            WalDatabaseHandle db(path);
            sqlite3_stmt* count = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db.db, "SELECT count(*) FROM t", -1, &count, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(count), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(count, 0), 1);
            sqlite3_finalize(count);
        }
    }

    void aFolderThatCannotHoldTheFileIsReported() {
        QVERIFY_THROWS_EXCEPTION(std::exception, preparePrivateDatabaseFile(
                                                     QStringLiteral("/nonexistent-folder/lantern_wise.db")));
    }
};

QTEST_GUILESS_MAIN(TestPrivateDatabaseFile)
#include "tst_privatedatabasefile.moc"
