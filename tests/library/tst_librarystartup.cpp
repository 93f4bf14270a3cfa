// SPDX-License-Identifier: MIT
// The production wiring of the library: the real start-up sequence on a fresh profile,
// then the holders, the context the pages take and a page controller built as the view
// builds it, writing through the holders into the library file.
#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/settings/SettingsPageServices.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DesktopStartupSteps.h"
#include "app/startup/LibraryStartup.h"
#include "data/BackendSession.h"
#include "data/DatabaseFile.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/CategoryDialogController.h"
#include "library/HomeController.h"
#include "library/TrashPurgeScheduler.h"
#include "tests/library/LibraryFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

namespace {

// Reads the library file as an outside program does.
struct SqliteFile {
    // Null until the open call sets it, and sqlite3_close accepts a null handle, so the destructor
    // needs no check.
    sqlite3* db = nullptr;
    explicit SqliteFile(const QString& path) {
        // Read-only and without the create flag, so looking for a library file can never make one.
        // SQLite takes the path as UTF-8.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~SqliteFile() { sqlite3_close(db); }
    // Gives the first column of each row as text. SQLite converts numbers, so a count of zero
    // arrives as "0". A statement that does not compile gives one "error: ..." entry, which makes
    // the caller's comparison fail with SQLite's own message.
    QStringList column(const char* sql) const {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return {u"error: "_s + QString::fromUtf8(sqlite3_errmsg(db))};
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        // Finalized before the destructor runs: sqlite3_close refuses to close a connection that
        // still has an open statement.
        sqlite3_finalize(statement);
        return values;
    }
};

} // namespace

class TestLibraryStartup : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void freshStartWiresTheLibraryIntoTheFile() {
        // Declared first and so destroyed last, after everything below that may still hold files
        // in it.
        QTemporaryDir profile;
        // Both variables are set before the preference paths are asked for and the start-up runs.
        // Otherwise the test would work on the user's own configuration and library.
        qputenv("XDG_CONFIG_HOME", profile.filePath(u"config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", profile.filePath(u"data"_s).toUtf8());

        DesktopStartupSteps steps(TranslationSettings::instance(), defaultPreferencePaths());
        // The start-up runs to its end here, and the test then owns the container that the holders
        // below are read from.
        std::unique_ptr<Container> container = awaitTask(bootstrapApp(QStringList{u"LanternWise"_s}, steps));
        AppSettingsEffects effects(TranslationSettings::instance());
        container->setOverride(appSettingsEffectsProvider, &effects);
        test::FakeHomeMessages messages;
        SyncSettingsAccount account(*container->read(syncProvider),
                                    *container->read(statePreferencesProvider));
        LibraryStartup library(*container, account, steps.window(), messages);
        // Signed out: the home page's pull offers the sign-in instead of syncing.
        QVERIFY(!library.context().environment.signedIn());
        QVERIFY(!library.context().environment.syncEnabled());
        // The pages read the backend session the start-up handed in: nobody is signed in.
        QVERIFY(library.context().backend);
        // An empty optional, not an empty string, stands for nobody signed in.
        QCOMPARE(library.context().backend->currentUserId(), std::nullopt);
        // Without a session the server is not asked: the session has ended, as the first
        // run's sample offer reads it (no offer by the server's prompts).
        QVERIFY_THROWS_EXCEPTION(SessionEndedError,
                                 awaitTask(library.context().backend->userHasLivePrompts(u"u1"_s)));

        CategoriesProvider& categories = *container->read(categoriesProvider);
        PromptsProvider& prompts = *container->read(promptsProvider);
        // Waits up to five seconds for the first data of both holders; a timeout gives false and
        // ends the test here.
        QVERIFY(awaitTask(waitForInitialData(categories, prompts, std::chrono::milliseconds(5000))));
        // The addresses are compared, not the contents: the pages must write through the very
        // holder the container gives out, and a second one with equal rows would not do.
        QCOMPARE(&library.context().categories, &categories);
        QCOMPARE(container->read(libraryContextProvider), &library.context());
        // Polled, because the purge need not have run by the time the holders have their data.
        QTRY_COMPARE(library.purge().runs(), 1);

        const QString file = databaseFilePath();
        // Shows that the variables above took effect before the file is opened or judged.
        QVERIFY(file.startsWith(profile.path()));
        QVERIFY(QFile::exists(file));
        {
            // The block closes this connection before the controllers below start writing.
            SqliteFile db(file);
            QCOMPARE(db.column("PRAGMA user_version"), QStringList{u"3"_s});
            // In LIKE the underscore matches any one character, so a table called "prompts" would
            // turn up here too and fail the comparison. The ORDER BY makes the order of the names
            // certain.
            QCOMPARE(db.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'prompt_%' "
                               "ORDER BY name"),
                     (QStringList{u"prompt_categories"_s, u"prompt_categories_local"_s, u"prompt_entries"_s,
                                  u"prompt_entries_local"_s}));
        }

        // The pages' controllers, over the published context (the view hands it to them).
        LibraryContext& published = *container->read(libraryContextProvider);
        CategoryDialogController dialog(published);
        // With an empty id the save makes a new category; the id it returns is the one deleted
        // further down.
        dialog.setCategoryId({});
        dialog.setName(u"Work"_s);
        const std::optional<QString> id = awaitTask(dialog.saveTask());
        QVERIFY(id);
        HomeController home(published);
        // The home controller learns of the new category through the holders, so the count is
        // polled.
        QTRY_COMPARE(home.library()->liveCategoryCount(), 1);
        {
            SqliteFile db(file);
            // While nobody is signed in, rows belong to the device: the stored user id must equal
            // the device id kept in the preferences, giving "Work/" followed by that id.
            const QString deviceId = container->read(statePreferencesProvider)->getOrCreateDeviceId();
            QCOMPARE(db.column("SELECT name || '/' || user_id FROM prompt_categories_local"),
                     QStringList{u"Work/"_s + deviceId});
        }
        // The category is deleted with the page's confirmation: it had no prompts.
        test::FakeHomeNavigator navigator;
        // Set before the deletion, whose confirmation goes through the navigator.
        home.setNavigator(&navigator);
        awaitTask(home.actions()->deleteCategoryFromRowTask(*id));
        QTRY_COMPARE(home.library()->liveCategoryCount(), 0);
        QCOMPARE(messages.lastText(), u"Deleted permanently"_s);
        SqliteFile db(file);
        // Counts every row, not just the live ones, so a category merely marked as deleted would
        // still give "1".
        QCOMPARE(db.column("SELECT count(*) FROM prompt_categories_local"), QStringList{u"0"_s});
    }

    // The rows go through the choice of name: a usable e-mail first, then the display name, then a
    // fixed text. A blank e-mail counts as none, and a relay address is passed over even though it
    // is filled in.
    void theSignOutQuestionNamesTheAccount_data() {
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("text");
        QTest::newRow("no backend user") << false << QString() << QString() << false << u"@email"_s;
        QTest::newRow("e-mail, trimmed")
            << true << u" a@b.example "_s << u"Ann"_s << false << u"a@b.example"_s;
        QTest::newRow("no e-mail: the display name") << true << QString() << u"Ann"_s << false << u"Ann"_s;
        QTest::newRow("neither") << true << QString() << QString() << false << u"@email"_s;
        QTest::newRow("blank e-mail: the display name") << true << u"  "_s << u"Ann"_s << false << u"Ann"_s;
        QTest::newRow("blank e-mail, no name") << true << u"  "_s << QString() << false << u"@email"_s;
        QTest::newRow("hidden relay address: the name")
            << true << u"x@privaterelay.example"_s << u"Ann"_s << true << u"Ann"_s;
        QTest::newRow("hidden relay address, no name")
            << true << u"x@privaterelay.example"_s << QString() << true << u"Apple account"_s;
    }

    void theSignOutQuestionNamesTheAccount() {
        QFETCH(bool, hasUser);
        QFETCH(QString, email);
        QFETCH(QString, displayName);
        QFETCH(bool, relay);
        QFETCH(QString, text);
        // Stays empty in the row without a user, where the other columns have no effect.
        std::optional<AccountUser> user;
        if (hasUser)
            user = AccountUser{u"u1"_s, email, u"apple"_s, displayName, relay, {}};
        // The second argument is the label for a hidden address without a name; of the rows above,
        // just the last one expects it.
        QCOMPARE(accountLabel(accountNameOf(user), u"Apple account"_s), text);
    }
};

QTEST_MAIN(TestLibraryStartup)
#include "tst_librarystartup.moc"
