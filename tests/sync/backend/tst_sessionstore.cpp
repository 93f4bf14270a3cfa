// SPDX-License-Identifier: MIT
// The session store: a file readable by its owner only, and the keyring store falling
// back to it when no keyring answers (this test runs without a session bus).
#include "sync/backend/SessionStore.h"
#include "tests/support/AwaitTask.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lw;

class TestSessionStore : public QObject {
    Q_OBJECT

    static int modeOf(const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return static_cast<int>(st.st_mode & 0777);
    }

  private Q_SLOTS:
    void fileIsOwnerOnly() {
        QTemporaryDir dir;
        FileSessionStore store(dir.path() + "/LanternWise/session.json");
        test::awaitTask(store.save("{\"refresh_token\":\"r\"}"));
        QCOMPARE(modeOf(store.path()), 0600);
        QCOMPARE(modeOf(dir.path() + "/LanternWise"), 0700);
        QCOMPARE(test::awaitTask(store.load()).value_or(QByteArray()),
                 QByteArray("{\"refresh_token\":\"r\"}"));
        test::awaitTask(store.clear());
        QVERIFY(!QFileInfo::exists(store.path()));
        QVERIFY(!test::awaitTask(store.load()));
    }

    void keyringFallsBackToTheFile() {
        QTemporaryDir dir;
        auto file = std::make_unique<FileSessionStore>(dir.path() + "/session.json");
        const QString path = file->path();
        KeychainSessionStore store(QStringLiteral("LanternWise-test"), std::move(file));
        test::awaitTask(store.save("session-bytes"));
        QVERIFY(store.usesFallback());
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(test::awaitTask(store.load()).value_or(QByteArray()), QByteArray("session-bytes"));
        test::awaitTask(store.clear());
        QVERIFY(!QFileInfo::exists(path));
    }

    // The pending revocations are an entry of their own beside the session, as secret
    // and as owner-only, through the keyring store's fallback too.
    void pendingRevokesAreASecondEntry() {
        QTemporaryDir dir;
        auto file = std::make_unique<FileSessionStore>(dir.path() + "/LanternWise/session.json");
        const QString pendingPath = file->pathOf(SessionStore::Entry::PendingRevokes);
        QCOMPARE(pendingPath, dir.path() + "/LanternWise/session.pending-revoke.json");
        KeychainSessionStore store(QStringLiteral("LanternWise-test"), std::move(file));
        test::awaitTask(store.save("session-bytes"));
        test::awaitTask(store.saveEntry(SessionStore::Entry::PendingRevokes, "pending-bytes"));
        QCOMPARE(modeOf(pendingPath), 0600);
        QCOMPARE(test::awaitTask(store.loadEntry(SessionStore::Entry::PendingRevokes)).value_or(QByteArray()),
                 QByteArray("pending-bytes"));
        // A sign-out clears the session, never the revocations waiting.
        test::awaitTask(store.clear());
        QVERIFY(!test::awaitTask(store.load()));
        QCOMPARE(test::awaitTask(store.loadEntry(SessionStore::Entry::PendingRevokes)).value_or(QByteArray()),
                 QByteArray("pending-bytes"));
        test::awaitTask(store.clearEntry(SessionStore::Entry::PendingRevokes));
        QVERIFY(!QFileInfo::exists(pendingPath));
    }

    void defaultStoreLivesOutsideThePreferences() {
        const QString path = FileSessionStore::defaultPath();
        QVERIFY(path.endsWith("/LanternWise/session.json"));
        QVERIFY(!path.contains("preferences"));
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
