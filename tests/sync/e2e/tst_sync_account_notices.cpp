// SPDX-License-Identifier: MIT
// What the running application tells the user about its account, end to end: an
// application instance (lw_sync_instance, with the settings' start-up as the application
// makes it) against the dev backend in this process. A change the backend refuses for
// good is named in a toast; changes that wait for the backend's update say so; an account
// deleted elsewhere signs the device out with a toast that says so (also while it runs with
// changes to send); a device whose clock is far off stays signed in and is told to check
// its clock.
#include "tests/backend/DevBackendFixture.h"
#include "tests/sync/e2e/SyncInstanceProcess.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

class TestSyncAccountNotices : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    QTemporaryDir homes;

    std::unique_ptr<test::SyncInstanceProcess> startInstance(const QString& name,
                                                             qint64 clockOffsetSeconds = 0) {
        QDir(homes.path()).mkpath(name);
        return std::make_unique<test::SyncInstanceProcess>(homes.filePath(name), fx.backend->baseUrl(),
                                                           fx.backend->settings().publishableKey,
                                                           clockOffsetSeconds);
    }
    std::unique_ptr<test::SyncInstanceProcess> signedInInstance(const QString& name, const QString& email,
                                                                qint64 clockOffsetSeconds = 0) {
        fx.signUp(email);
        auto instance = startInstance(name, clockOffsetSeconds);
        if (!instance->ready() || !instance->command(u"signin %1 secret-pass"_s.arg(email)).isEmpty() ||
            !instance->waitFor(u"status"_s, test::settled, 20000))
            return nullptr;
        return instance;
    }

    static bool toastShown(test::SyncInstanceProcess& device, const QString& text, int ms) {
        return device.waitFor(
            u"toasts"_s, [&text](const QString& toasts) { return toasts.contains(text); }, ms);
    }

  private Q_SLOTS:
    void initTestCase() { LW_START_FIXTURE(fx, 1000); }
    void cleanupTestCase() { fx.stop(); }

    void refusedChangeIsNamed() {
        auto device = signedInInstance(u"refused"_s, u"refused@example.test"_s);
        QVERIFY(device);
        // This backend refuses every prompt write for good (a value it requires: 23502).
        fx.db->connection().execScript(
            u"CREATE FUNCTION public.refuse_prompts() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            u"RAISE EXCEPTION 'null value in column \"last_modified_by\"' USING ERRCODE = '23502'; END $$; "
            u"CREATE TRIGGER refuse_prompts BEFORE INSERT OR UPDATE ON public.prompt_entries FOR EACH ROW EXECUTE FUNCTION public.refuse_prompts();"_s);
        const auto allowAgain = qScopeGuard([this] {
            fx.db->connection().execScript(
                u"DROP TRIGGER refuse_prompts ON public.prompt_entries; DROP FUNCTION public.refuse_prompts();"_s);
        });
        QCOMPARE(device->command(u"save r1 Quarterly summary"_s), QString());
        QVERIFY(toastShown(
            *device,
            u"The account refused the change to “Quarterly summary”; it was undone on this device."_s,
            60000));
        QVERIFY(device->command(u"status"_s).contains(u"error=1"_s));
    }

    // A backend older than the upload transaction (as its schema version says): the change
    // stays on the device, and the toast says why.
    void changesWaitingForTheServersUpdateSaySo() {
        const QString definition =
            fx.db->connection()
                .exec(u"SELECT pg_get_functiondef('public.lw_schema_version()'::regprocedure)"_s)
                .text();
        fx.db->connection().execScript(u"CREATE OR REPLACE FUNCTION public.lw_schema_version() RETURNS "
                                       u"integer LANGUAGE sql IMMUTABLE AS "
                                       u"$$ SELECT 4 $$;"_s);
        const auto restore = qScopeGuard([this, definition] { fx.db->connection().execScript(definition); });
        auto device = signedInInstance(u"outdated"_s, u"outdated@example.test"_s);
        QVERIFY(device);
        QCOMPARE(device->command(u"save w1 Waiting summary"_s), QString());
        QVERIFY(device->waitFor(
            u"toasts"_s,
            [](const QString& t) {
                return t.contains(
                    u"The account's server needs an update before your changes can reach it. They "
                    u"stay on this device until then."_s);
            },
            30000));
        QVERIFY(device->command(u"status"_s).contains(u"error=1"_s));
        QCOMPARE(
            fx.db->connection().exec(u"SELECT count(*) FROM public.prompt_entries WHERE id = 'w1'"_s).text(),
            u"0"_s);
    }

    void deletedAccountSaysWhy() {
        auto device = signedInInstance(u"deleted"_s, u"deleted@example.test"_s);
        QVERIFY(device);
        // Another device deletes the account (delete_account removes the user).
        fx.db->connection().exec(u"DELETE FROM auth.users WHERE email = 'deleted@example.test'"_s);
        QCOMPARE(device->command(u"refresh"_s), QString());
        QVERIFY(toastShown(
            *device,
            u"Signed out: this account no longer exists. It was deleted on another device or online."_s,
            10000));
        QVERIFY(device->command(u"status"_s).contains(u"enabled=0"_s));
    }

    // The account is deleted elsewhere while this device runs with a change still to
    // send: the backend refuses the change (its owner is gone), and the device signs out
    // as one started after the deletion does: its rows, the unsent one too, stay as
    // local data, and it says why. Nothing is dropped as refused.
    void deletedWhileRunningKeepsTheRows() {
        auto device = signedInInstance(u"running"_s, u"running@example.test"_s);
        QVERIFY(device);
        QCOMPARE(device->command(u"save e1 Erin one"_s), QString());
        QVERIFY(device->waitFor(u"status"_s, test::settled, 20000));
        // Offline meanwhile, so that the change is still to send when it comes back.
        QCOMPARE(device->command(u"offline"_s), QString());
        fx.db->connection().exec(u"DELETE FROM auth.users WHERE email = 'running@example.test'"_s);
        QCOMPARE(device->command(u"save e2 Erin two"_s), QString());
        device->command(u"syncnow"_s);
        QVERIFY(toastShown(
            *device,
            u"Signed out: this account no longer exists. It was deleted on another device or online."_s,
            20000));
        QVERIFY(device->waitFor(
            u"titles"_s, [](const QString& t) { return t == u"e1=Erin one|e2=Erin two"_s; }, 10000));
        QVERIFY(device->command(u"status"_s).contains(u"enabled=0"_s));
        QVERIFY(!device->command(u"toasts"_s).contains(u"The account refused the change"_s));
        QVERIFY(!device->log().contains(u"discarding"_s));
    }

    // A device whose clock is far ahead stays signed in and syncs, and says its clock is
    // off; so it does after a restart.
    void farOffClockStaysSignedIn() {
        const qint64 offset = 31 * 86400;
        const QString checkTheClock = u"Check this device's date and time."_s;
        auto device = signedInInstance(u"ahead"_s, u"ahead@example.test"_s, offset);
        QVERIFY(device);
        QVERIFY(toastShown(*device, checkTheClock, 10000));
        QCOMPARE(device->command(u"save a1 Ahead one"_s), QString());
        QVERIFY(device->waitFor(u"status"_s, test::settled, 20000));
        device.reset();
        device = startInstance(u"ahead"_s, offset);
        QVERIFY(device->ready());
        QVERIFY(device->waitFor(u"status"_s, test::settled, 20000));
        QVERIFY(toastShown(*device, checkTheClock, 10000));
        QCOMPARE(device->command(u"titles"_s), u"a1=Ahead one"_s);
        QVERIFY(!device->log().contains(u"Signed out"_s));
    }
};

QTEST_GUILESS_MAIN(TestSyncAccountNotices)
#include "tst_sync_account_notices.moc"
