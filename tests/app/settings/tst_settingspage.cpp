// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyHelper.h"
#include "app/settings/SettingsRowModel.h"
#include "app/settings/SettingsRows.h"
#include "app/settings/SettingsSectionModel.h"
#include "app/startup/LibraryStartup.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/SettingsTexts.h"
#include "i18n/sections/WelcomeTexts.h"
#include "library/HomeController.h"
#include "templatepages/inputs/ColorPickerModel.h"
#include "templatepages/inputs/ColorWheelGeometry.h"
#include "tests/app/settings/SettingsPageFixture.h"
#include "tests/support/FakeHotKeys.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace lw;
using namespace lw::test;
using namespace Qt::Literals::StringLiterals;

// A fetched column inside an expression.
#define FETCHED(Type, name) (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<Type>())))

// Drives a SettingsPageController, mostly through SettingsPageFixture, and checks the rows it
// builds, what its actions store and what they ask of the recording account, platform, dialogs and
// messages. A test sets the fakes' fields, activates a row by its key or awaits a task, then reads
// the rows, the settings state, the preference store or the recorded calls. Stores started without
// a task to await end later in the event loop, so they are checked with QTRY_ macros or after
// storedAfterwards(). The declarations here let the two types travel as columns of test tables.
Q_DECLARE_METATYPE(std::optional<quint32>)
Q_DECLARE_METATYPE(lw::SyncStatusView)

namespace {

// A store made after the steps a test checks: the preference file is written in the order
// of the changes and every write's waiters resume in that order, so once this one is
// through, every store the steps started is in the file and published.
void storedAfterwards(SettingsPageFixture& f) {
    // No test reads this key and its value does not matter; what counts is the place of the write
    // behind the ones already queued.
    awaitTask(f.persistence->store().set(u"test_barrier"_s, PreferenceValue(qint64(1))));
}

} // namespace

// Each test builds its own fixture or settings, once per table row, so nothing carries over
// between rows and a single test can be run alone.
class TestSettingsPage : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Away from a desktop the whole hotkeys section goes, and so do the rows for window position,
    // slide animation, edge trigger and autostart: seven sections become six, five appearance rows
    // become two and four application rows become three.
    void sectionsAndRows_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("appearance");
        QTest::addColumn<QStringList>("application");
        QTest::newRow("desktop") << true
                                 << QStringList{u"account"_s,    u"prompts"_s, u"backup"_s,     u"colorsUi"_s,
                                                u"appearance"_s, u"hotkeys"_s, u"application"_s}
                                 << QStringList{u"position"_s, u"slideAnimation"_s, u"edgeTrigger"_s,
                                                u"hideTopBarOnScroll"_s, u"hideBottomBarOnScroll"_s}
                                 << QStringList{u"autostart"_s, u"sendFeedback"_s, u"homepage"_s, u"about"_s};
        QTest::newRow("not a desktop")
            << false << QStringList{u"account"_s,  u"prompts"_s,    u"backup"_s,
                                    u"colorsUi"_s, u"appearance"_s, u"application"_s}
            << QStringList{u"hideTopBarOnScroll"_s, u"hideBottomBarOnScroll"_s}
            << QStringList{u"sendFeedback"_s, u"homepage"_s, u"about"_s};
    }
    void sectionsAndRows() {
        QFETCH(bool, desktop);
        SettingsPageFixture f;
        // The flag is set after the fixture is built and no signal announces it, so the rows read
        // next have to ask the platform afresh.
        f.platform.desktop = desktop;
        QCOMPARE(f.keys(), FETCHED(QStringList, sections));
        QCOMPARE(f.keys(u"appearance"_s), FETCHED(QStringList, appearance));
        QCOMPARE(f.keys(u"application"_s), FETCHED(QStringList, application));
        QCOMPARE(f.keys(u"prompts"_s),
                 (QStringList{u"rememberInputs"_s, u"newOnTop"_s, u"expandDef"_s, u"samplePrompts"_s}));
        QCOMPARE(f.keys(u"backup"_s), QStringList{u"deleteAllData"_s});
        // With the transfer on, the export and import rows come in above the delete row, which
        // stays last.
        f.page->setDataTransfer(true);
        QCOMPARE(f.keys(u"backup"_s), (QStringList{u"exportData"_s, u"importData"_s, u"deleteAllData"_s}));
        QCOMPARE(f.keys(u"colorsUi"_s), (QStringList{u"language"_s, u"theme"_s, u"accentColor"_s}));
        QCOMPARE(f.row(u"deleteAllData"_s).value(u"danger"_s).toBool(), true);
        // The version reads left to right in every language (a snapshot's has a "+").
        QCOMPARE(f.subtitle(u"about"_s), u"\u20661.2.3\u2069"_s);
        QCOMPARE(f.subtitle(u"exportData"_s), u"Save prompts and categories to a JSON file"_s);
        // Every row but the sync row (whose icon shows its state) has an icon of its own.
        QSet<int> glyphs;
        int rows = 0;
        for (const QVariant& section : f.page->sections()) {
            for (const QVariant& row : section.toMap().value(u"rows"_s).toList()) {
                const QVariantMap r = row.toMap();
                if (r.value(u"kind"_s) == u"sync"_s)
                    continue;
                ++rows;
                // A row without a glyph entry reads as 0 and fails here too, with its key in the
                // message.
                QVERIFY2(r.value(u"glyph"_s).toInt() > 0, qPrintable(r.value(u"key"_s).toString()));
                glyphs.insert(r.value(u"glyph"_s).toInt());
            }
        }
        // The set drops duplicates, so two rows sharing one icon would leave it smaller than the
        // number of rows counted.
        QCOMPARE(glyphs.size(), rows);
    }

    // The view's model follows every change with keyed updates: a switch changes its one
    // row, a row that appears is inserted, nothing is ever reset (which would send the
    // list back to its top and put the next click on another row).
    void sectionModelUpdatesOnlyTheRowsInvolved() {
        SettingsPageFixture f;
        SettingsSectionModel* sections = f.page->sectionModel();
        QCOMPARE(sections->rowCount(), f.keys().size());
        SettingsRowModel* prompts = sections->rowsOf(u"prompts"_s);
        SettingsRowModel* account = sections->rowsOf(u"account"_s);
        QVERIFY(prompts && account);
        QCOMPARE(prompts->rowCount(), 4);
        // The spies are attached once the models are filled, so they count the changes made below
        // and not the first filling.
        QSignalSpy sectionResets(sections, &QAbstractItemModel::modelReset);
        QSignalSpy sectionChanges(sections, &QAbstractItemModel::dataChanged);
        QSignalSpy sectionInserts(sections, &QAbstractItemModel::rowsInserted);
        QSignalSpy promptResets(prompts, &QAbstractItemModel::modelReset);
        QSignalSpy promptChanges(prompts, &QAbstractItemModel::dataChanged);
        QSignalSpy accountInserts(account, &QAbstractItemModel::rowsInserted);

        const bool before = f.settings->state().newOnTop;
        // Storing the negation of the present value makes this a real change whatever the fixture
        // starts with.
        awaitTask(f.settings->setNewOnTop(!before));
        // One signal for the range 1 to 1: "newOnTop" is the second of the four prompt rows, and
        // its neighbours must not be announced as changed.
        QCOMPARE(promptChanges.count(), 1);
        QCOMPARE(promptChanges.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(promptChanges.first().at(1).toModelIndex().row(), 1);
        QCOMPARE(
            prompts->data(prompts->index(1), SettingsRowModel::RowRole).toMap().value(u"value"_s).toBool(),
            !before);

        // A backend appears: the account row is inserted above the sync row.
        f.account.status.configured = true;
        // The status is a plain field of the fake, so the models hear of the new value through
        // this signal.
        Q_EMIT f.account.changed();
        QCOMPARE(accountInserts.count(), 1);
        QCOMPARE(account->data(account->index(0), SettingsRowModel::KeyRole).toString(), u"account"_s);
        // The JSON transfer rows come and go the same way.
        f.page->setDataTransfer(true);
        // One row, the delete row, has become three.
        QCOMPARE(sections->rowsOf(u"backup"_s)->rowCount(), 3);
        // The same sections, the same row models.
        QCOMPARE(sections->rowsOf(u"prompts"_s), prompts);
        // Counts cannot be negative, so a sum of 0 means that none of the four happened. Rows
        // added to "account" and "backup" are announced by their own row models and do not show in
        // the section model's signals.
        QCOMPARE(sectionResets.count() + promptResets.count() + sectionInserts.count() +
                     sectionChanges.count(),
                 0);
    }

    // Signed out: without a configured backend only the sync row shows; with one the
    // account row reads as the local user and "Sync now" opens the sign-in sheet.
    void accountRowsSignedOut() {
        SettingsPageFixture f;
        QCOMPARE(f.keys(u"account"_s), QStringList{u"sync"_s});
        QCOMPARE(f.subtitle(u"sync"_s), u"Not configured"_s);
        // A missing entry also converts to an empty string, so this holds for a row with no button
        // as well as for one with an empty label.
        QCOMPARE(f.row(u"sync"_s).value(u"button"_s).toString(), QString());

        f.account.status.configured = true;
        QCOMPARE(f.keys(u"account"_s), (QStringList{u"account"_s, u"sync"_s}));
        const QVariantMap account = f.row(u"account"_s);
        QCOMPARE(account.value(u"title"_s).toString(), u"Local user"_s);
        QCOMPARE(account.value(u"subtitle"_s).toString(), u"This device only"_s);
        QCOMPARE(account.value(u"button"_s).toString(), u"Sign in"_s);
        // Configuring a backend changes the text from "Not configured" to "Disabled", since nobody
        // is signed in yet.
        QCOMPARE(f.subtitle(u"sync"_s), u"Disabled"_s);
        QCOMPARE(f.row(u"sync"_s).value(u"icon"_s).toString(), u"off"_s);

        awaitTask(f.page->syncNowFromSettings());
        QCOMPARE(f.account.authSheets, 1);
        QCOMPARE(f.account.syncs, 0);
    }

    // The title is the name if there is one, else a label for the provider. The subtitle is the
    // address, or a fixed text when it is a relay address or missing. The sign-out question names
    // the address where it may be shown, the title for a relay address, and otherwise "@" with the
    // provider, so provider "email" without an address gives "@email".
    void accountRowSignedIn_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("signOutMessage");
        QTest::newRow("google with name")
            << u"google"_s << u"Ann"_s << u"ann@example.com"_s << false << u"Ann"_s << u"ann@example.com"_s
            << u"Account: ann@example.com"_s;
        QTest::newRow("apple relay") << u"apple"_s << QString() << u"x@privaterelay.appleid.com"_s << true
                                     << u"Apple account"_s << u"Email hidden by Apple"_s
                                     << u"Account: Apple account"_s;
        QTest::newRow("no address, no name")
            << u"email"_s << QString() << QString() << false << u"Email sign-in"_s << u"Email unavailable"_s
            << u"Account: @email"_s;
    }
    void accountRowSignedIn() {
        QFETCH(QString, provider);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(bool, relay);
        SettingsPageFixture f;
        f.account.status = {.configured = true, .signedIn = true, .enabled = true};
        f.account.user = AccountUser{u"user-1"_s, email, provider, name, relay, {}};
        const QVariantMap account = f.row(u"account"_s);
        QCOMPARE(account.value(u"title"_s).toString(), FETCHED(QString, title));
        QCOMPARE(account.value(u"subtitle"_s).toString(), FETCHED(QString, subtitle));
        QCOMPARE(account.value(u"button"_s).toString(), u"Sign out"_s);

        // The answers are used up in order: the first question is refused and must leave the
        // account signed in, the second is confirmed and signs out.
        f.requests.confirmAnswers = {false, true};
        awaitTask(f.page->signOutFromSettings());
        QCOMPARE(f.account.signOuts, 0);
        awaitTask(f.page->signOutFromSettings());
        // Two questions were asked by now; the last one belongs to the confirmed run.
        QCOMPARE(f.requests.confirmations.last(),
                 qMakePair(u"Sign out?"_s, FETCHED(QString, signOutMessage)));
        QCOMPARE(f.account.signOuts, 1);
        QCOMPARE(f.library.messages.lastText(), u"Signed out"_s);
    }

    // The question comes after the upload attempt and says what did not reach the account.
    void signOutQuestionCountsUnsentChanges_data() {
        QTest::addColumn<qint64>("unsent");
        QTest::addColumn<QString>("message");
        // With nothing left over the message ends after the address. Otherwise a blank line and a
        // second paragraph follow, with singular wording for 1 ("change has", "It stays") and
        // plural wording for 7 ("changes have", "They stay").
        QTest::newRow("all uploaded") << qint64(0) << u"Account: ann@example.com"_s;
        QTest::newRow("one left")
            << qint64(1)
            << u"Account: ann@example.com\n\n1 change has not reached the account yet. It stays on this device, outside the account."_s;
        QTest::newRow("several left")
            << qint64(7)
            << u"Account: ann@example.com\n\n7 changes have not reached the account yet. They stay on this device, outside the account."_s;
    }
    void signOutQuestionCountsUnsentChanges() {
        SettingsPageFixture f;
        f.account.status = {.configured = true, .signedIn = true, .enabled = true};
        f.account.user = AccountUser{u"user-1"_s, u"ann@example.com"_s, u"google"_s, u"Ann"_s, false, {}};
        // This is the number the fake account reports as left over once the upload attempt is
        // done.
        f.account.unsentAtSignOut = FETCHED(qint64, unsent);
        f.requests.confirmAnswers = {true};
        awaitTask(f.page->signOutFromSettings());
        // One attempt is made even when 7 changes remain: there is no second try, and the
        // leftovers are told to the user but do not stop the sign-out.
        QCOMPARE(f.account.uploadsBeforeSignOut, 1);
        QCOMPARE(f.requests.confirmations.last(), qMakePair(u"Sign out?"_s, FETCHED(QString, message)));
        QCOMPARE(f.account.signOuts, 1);
    }

    // The main page's account item, through the application's environment over the same
    // account: one upload attempt, then the question with what it left, then the sign-out.
    void homeSignOutGoesThroughTheAccount() {
        SettingsPageFixture f;
        f.account.status = {.configured = true, .signedIn = true, .enabled = true};
        f.account.user = AccountUser{u"user-1"_s, u"ann@example.com"_s, u"google"_s, u"Ann"_s, false, {}};
        f.account.unsentAtSignOut = 3;
        // Declared before the context and the controller that use it, so it is destroyed after
        // them.
        AppHomeEnvironment environment(*f.settings, f.account, nullptr, nullptr);
        LibraryFixture& library = f.library;
        // Has to come before the context is filled, which dereferences the categories, the prompts
        // and the database.
        library.start();
        LibraryContext context{
            *library.categories,
            *library.prompts,
            *library.state.db,
            *library.state.service,
            library.state.preferences,
            environment,
            library.messages,
            [&library]() -> const AppTranslations& { return *library.translations.currentTranslations(); },
            [&library] { return library.now; }};
        HomeController home(context);
        home.setNavigator(&library.navigator);
        // The home controller asks through the library's navigator, so the answer is queued there
        // and not in f.requests as for the settings page.
        library.navigator.confirmAnswers = {true};
        awaitTask(home.actions()->toggleAccountFromHomeTask());
        QCOMPARE(f.account.uploadsBeforeSignOut, 1);
        QCOMPARE(f.account.signOuts, 1);
        QCOMPARE(
            library.navigator.confirmations.last(),
            qMakePair(
                u"Sign out?"_s,
                u"Account: ann@example.com\n\n3 changes have not reached the account yet. They stay on this device, outside the account."_s));
    }

    void avatarAddress_data() {
        // Only an https address is shown. Plain http, a local file, an address without a scheme
        // and an empty one all leave the row without a picture.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("https") << u"https://cdn.example.com/a.png"_s << true;
        QTest::newRow("plain http") << u"http://cdn.example.com/a.png"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("relative") << u"/a.png"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void avatarAddress() {
        QFETCH(QString, address);
        SettingsPageFixture f;
        f.account.status = {.configured = true, .signedIn = true};
        f.account.user = AccountUser{u"user-1"_s, u"a@b.c"_s, u"google"_s, {}, false, address};
        // The test is for the presence of the entry, because a row without a picture has no
        // "avatar" key at all.
        QCOMPARE(f.row(u"account"_s).contains(u"avatar"_s), FETCHED(bool, shown));
        if (f.row(u"account"_s).contains(u"avatar"_s)) {
            // Once the view reports that this address could not be loaded, the row drops the
            // picture although the user's data still holds the address.
            f.page->avatarFailed(address);
            QVERIFY(!f.row(u"account"_s).contains(u"avatar"_s));
        }
    }

    void syncStatusRules_data() {
        // The table fixes which state wins when several hold. A missing backend or sign-in comes
        // before everything else, then an error, then an upload or connection under way, then the
        // spinner, and "Ready" is what remains.
        QTest::addColumn<SyncStatusView>("status");
        QTest::addColumn<bool>("spinning");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("not configured") << SyncStatusView{} << false << u"Not configured"_s << u"off"_s;
        QTest::newRow("signed out") << SyncStatusView{.configured = true} << false << u"Disabled"_s
                                    << u"off"_s;
        // Uploading and spinning both speak for activity here, yet the error wins in the text as
        // well as in the icon.
        QTest::newRow("upload error while connected, spinning")
            << SyncStatusView{.configured = true, .signedIn = true, .uploading = true, .uploadError = true}
            << true << u"Error"_s << u"off"_s;
        QTest::newRow("uploading") << SyncStatusView{.configured = true, .signedIn = true, .uploading = true}
                                   << false << u"Syncing"_s << u"upload"_s;
        QTest::newRow("connecting") << SyncStatusView{.configured = true,
                                                      .signedIn = true,
                                                      .connecting = true}
                                    << false << u"Syncing"_s << u"connecting"_s;
        // The flags are those of the idle row below; the spinner alone turns "Ready" and "done"
        // into "Syncing" and "download".
        QTest::newRow("spin while idle")
            << SyncStatusView{.configured = true, .signedIn = true} << true << u"Syncing"_s << u"download"_s;
        QTest::newRow("idle") << SyncStatusView{.configured = true, .signedIn = true} << false << u"Ready"_s
                              << u"done"_s;
    }
    void syncStatusRules() {
        QFETCH(SyncStatusView, status);
        QFETCH(bool, spinning);
        // No locale is loaded or chosen, so the texts are the English ones the table expects.
        TranslationSettings translations;
        const SyncStatusTexts& texts = translations.currentTranslations()->account().syncStatus();
        QCOMPARE(syncStatusText(texts, status, spinning), FETCHED(QString, text));
        QCOMPARE(syncIconName(syncStatusIcon(status, spinning)), FETCHED(QString, icon));
    }

    void syncNowShowsTheOutcome_data() {
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        QTest::newRow("synced") << true << u"Synced successfully"_s << false;
        QTest::newRow("failed") << false << u"Sync failed"_s << true;
        // As from the home page: a run that throws is a failed run, not the error's text.
        QTest::newRow("threw") << false << u"Sync failed"_s << true;
    }
    void syncNowShowsTheOutcome() {
        SettingsPageFixture f;
        f.account.status = {.configured = true, .signedIn = true, .enabled = true};
        // The id alone is enough here; the remaining fields keep their defaults.
        f.account.user = AccountUser{u"user-1"_s};
        f.account.syncResult = FETCHED(bool, result);
        // The fake is told to throw by the name of the table row, so renaming "threw" would
        // quietly turn that row into a copy of "failed".
        f.account.syncThrows = QByteArray(QTest::currentDataTag()) == "threw";
        awaitTask(f.page->syncNowFromSettings());
        // The task has ended, yet the spinner is still on. That is why the row reads "Syncing"
        // after a failed run as well, while the message already tells the outcome.
        QVERIFY(f.page->syncSpinning());
        QCOMPARE(f.subtitle(u"sync"_s), u"Syncing"_s);
        QCOMPARE(f.library.messages.lastText(), FETCHED(QString, message));
        QCOMPARE(f.library.messages.shown.last().error, FETCHED(bool, error));
    }

    // Three taps on the theme row: light → system → dark → light.
    void themeRowCycles() {
        SettingsPageFixture f;
        // The cycle is checked from a known start, not from the fixture's default.
        awaitTask(f.settings->setThemeMode(ThemeMode::Light));
        QCOMPARE(f.subtitle(u"theme"_s), u"Light"_s);
        const QList<QPair<ThemeMode, QString>> expected{
            {ThemeMode::System, u"System"_s}, {ThemeMode::Dark, u"Dark"_s}, {ThemeMode::Light, u"Light"_s}};
        for (const auto& [mode, label] : expected) {
            // activate() returns before the new mode is stored, so the state is polled, and the
            // label is read after it has changed.
            f.page->activate(u"theme"_s);
            QTRY_COMPARE(f.settings->state().themeMode, mode);
            QCOMPARE(f.subtitle(u"theme"_s), label);
        }
        // A theme button sends the number of its mode and does not cycle: 2 gives Dark from Light,
        // where a tap would give System.
        f.page->chooseThemeMode(2);
        QTRY_COMPARE(f.settings->state().themeMode, ThemeMode::Dark);
    }

    void accentRow_data() {
        QTest::addColumn<std::optional<quint32>>("primary");
        QTest::addColumn<std::optional<quint32>>("system");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<quint32>("swatch");
        // Without a stored colour the swatch is the system accent, or 0xFF0097A7 where the system
        // has none. A stored colour hides the system accent, as the "default" row shows with both
        // present.
        QTest::newRow("dynamic, system accent")
            << std::optional<quint32>() << std::optional<quint32>(0xFF112233u) << u"Dynamic"_s << 0xFF112233u;
        QTest::newRow("dynamic, no system accent")
            << std::optional<quint32>() << std::optional<quint32>() << u"Dynamic"_s << 0xFF0097A7u;
        QTest::newRow("default") << std::optional<quint32>(0xFF0097A7u) << std::optional<quint32>(0xFF112233u)
                                 << u"Default"_s << 0xFF0097A7u;
        // The blue part is A8 instead of A7. "Default" needs an exact match, so even this close a
        // colour counts as custom.
        QTest::newRow("one unit off")
            << std::optional<quint32>(0xFF0097A8u) << std::optional<quint32>() << u"Custom"_s << 0xFF0097A8u;
    }
    void accentRow() {
        SettingsPageFixture f;
        f.platform.systemAccent = FETCHED(std::optional<quint32>, system);
        // An empty optional is a value of its own here: it stores the dynamic choice.
        awaitTask(f.settings->setPrimaryColor(FETCHED(std::optional<quint32>, primary)));
        QCOMPARE(f.subtitle(u"accentColor"_s), FETCHED(QString, subtitle));
        QCOMPARE(f.page->accentColor().rgba(), FETCHED(quint32, swatch));
    }

    // Cancel puts back the colour of the opening; OK and a tap outside keep the last one.
    void accentDialog_data() {
        QTest::addColumn<std::optional<quint32>>("opening");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<std::optional<quint32>>("result");
        // No stored colour means that the colour is dynamic.
        const auto none = std::optional<quint32>();
        const auto custom = std::optional<quint32>(0xFF336699u);
        QTest::newRow("dynamic, swatch, cancel") << none << u"pick cancel"_s << none;
        QTest::newRow("custom, dynamic twice, cancel") << custom << u"dynamic dynamic cancel"_s << custom;
        // From 0xFF336699 the first toggle clears the colour and the second stores the default
        // 0xFF0097A7, not the custom colour from before. Only the cancel of the row above brings
        // 0xFF336699 back, because it remembers the opening.
        QTest::newRow("custom, dynamic twice, ok")
            << custom << u"dynamic dynamic"_s << std::optional<quint32>(0xFF0097A7u);
        QTest::newRow("custom, dynamic once") << custom << u"dynamic"_s << none;
        QTest::newRow("pick, outside") << custom << u"pick"_s << std::optional<quint32>(0xFFE91E63u);
    }
    void accentDialog() {
        SettingsPageFixture f;
        awaitTask(f.settings->setPrimaryColor(FETCHED(std::optional<quint32>, opening)));
        f.page->activate(u"accentColor"_s);
        for (const QString& step : FETCHED(QString, steps).split(u' ')) {
            // Taken anew for each step, since a toggle goes to a different value depending on
            // where it starts.
            const std::optional<quint32> before = f.settings->state().primaryColor;
            if (step == "pick"_L1) {
                // The pick reaches the settings while the dialog is still open, which is why
                // leaving it by a tap outside needs no step of its own.
                f.page->accentDialog()->pick(QColor(u"#E91E63"_s));
                QTRY_COMPARE(f.settings->state().primaryColor, std::optional<quint32>(0xFFE91E63u));
            } else if (step == "dynamic"_L1) {
                f.page->accentDialog()->toggleDynamic();
                QTRY_VERIFY(f.settings->state().primaryColor != before);
            } else {
                // Any word other than "pick" and "dynamic" ends up here as a cancel.
                awaitTask(f.page->accentDialog()->cancelTask());
            }
        }
        QCOMPARE(f.settings->state().primaryColor, FETCHED(std::optional<quint32>, result));
    }

    // The dialog's palette and wheel: each pick is stored at once, opaque, as the picker
    // computed it (hue/saturation/value to RGB, clamped at the square's edges, the hue going
    // round); a code that is no colour stores nothing. Steps: "ring:<hue>", "square:<x>,<y>"
    // (a press in the square's own fractions, beyond 0..1 outside it), "hue:<degrees>",
    // "sv:<ds>,<dv>" (arrow keys), "code:<text>", "swatch:<index>", "shade:<index>".
    void accentPicker_data() {
        QTest::addColumn<std::optional<quint32>>("opening");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<std::optional<quint32>>("stored");
        QTest::addColumn<QString>("code");
        const auto red = std::optional<quint32>(0xFFFF0000u);
        const auto none = std::optional<quint32>();
        // Red has hue 0 with full saturation and value; moving the hue to 120 and keeping the
        // other two gives pure green.
        QTest::newRow("ring to green")
            << red << u"ring:120"_s << std::optional<quint32>(0xFF00FF00u) << u"00FF00"_s;
        // The grey opening has no saturation, so turning the ring to 240 shows no blue yet. The
        // drag to 2,-1 is clamped to the top right corner, 1,0, where saturation and value are
        // full, and gives 0000FF.
        QTest::newRow("square beyond top right: pure hue")
            << std::optional<quint32>(0xFF808080u) << u"ring:240 square:2,-1"_s
            << std::optional<quint32>(0xFF0000FFu) << u"0000FF"_s;
        // Saturation and value are both 0.5 at hue 0. Red is 0.5 * 255 = 127.5, rounded to 128 or
        // 80 in hex; green and blue are half of that, 63.75, rounded to 64 or 40 in hex.
        QTest::newRow("square half way")
            << red << u"square:0.5,0.5"_s << std::optional<quint32>(0xFF804040u) << u"804040"_s;
        // The value goes from 1 to -1 and is held at 0, which is black at any hue.
        QTest::newRow("value below zero clamps to black")
            << red << u"sv:0,-2"_s << std::optional<quint32>(0xFF000000u) << u"000000"_s;
        // 0 - 120 is -120, which goes round to 240, pure blue.
        QTest::newRow("hue goes round past red")
            << red << u"hue:-120"_s << std::optional<quint32>(0xFF0000FFu) << u"0000FF"_s;
        const auto green = std::optional<quint32>(0xFF00FF00u);
        // The first step takes the saturation down to 0, and the resulting RGB colour no longer
        // tells a hue. The second takes it back to 1, and green returns only because the picker
        // keeps the hue of 120 itself instead of reading it back from the stored colour.
        QTest::newRow("grey keeps its hue") << green << u"sv:-2,0 sv:2,0"_s << green << u"00FF00"_s;
        // 5 + 5 + 5 - 15 + 120 is 120, so green. A nudge lost on the way, or one starting from an
        // older stored colour, would end at another hue.
        QTest::newRow("keys in a row, none lost") << red << u"hue:5 hue:5 hue:5 hue:-15 hue:120"_s
                                                  << std::optional<quint32>(0xFF00FF00u) << u"00FF00"_s;
        QTest::newRow("code with hash")
            << none << u"code:#0097a7"_s << std::optional<quint32>(0xFF0097A7u) << u"0097A7"_s;
        QTest::newRow("bare code") << none << u"code:E91E63"_s << std::optional<quint32>(0xFFE91E63u)
                                   << u"E91E63"_s;
        // The eight digits start with an alpha of 80, which is replaced by FF before the colour is
        // stored.
        QTest::newRow("code with alpha, made opaque")
            << none << u"code:0x800097A7"_s << std::optional<quint32>(0xFF0097A7u) << u"0097A7"_s;
        // The code shown stays that of the opening colour, so a refused text changes neither the
        // settings nor the picker.
        QTest::newRow("five digits: nothing stored") << red << u"code:#0097A"_s << red << u"FF0000"_s;
        // Nothing is stored before or after, and the fixture has no system accent, so the picker
        // shows the default colour.
        QTest::newRow("not hex: nothing stored") << none << u"code:#00GG00"_s << none << u"0097A7"_s;
        QTest::newRow("swatch and shade")
            << none << u"swatch:5 shade:9"_s << std::optional<quint32>(0xFF0D47A1u) << u"0D47A1"_s;
    }
    void accentPicker() {
        SettingsPageFixture f;
        awaitTask(f.settings->setPrimaryColor(FETCHED(std::optional<quint32>, opening)));
        f.page->activate(u"accentColor"_s);
        ColorPickerModel* picker = f.page->accentDialog()->picker();
        const QRectF square = ColorWheelGeometry::squareRect();
        // Every step is dispatched without waiting for the one before to be stored, as
        // held-down arrow keys and a drag do: the stores of earlier steps finish between
        // later ones and must not pull the picker back.
        for (const QString& step : FETCHED(QString, steps).split(u' ')) {
            QTest::qWait(3);
            const QString kind = step.section(u':', 0, 0);
            // Everything after the first colon: "square:2,-1" gives the argument "2,-1" and the
            // pair "2" and "-1". For the other kinds the pair may have a single part, so its
            // second part is read for "square" and "sv" alone.
            const QString arg = step.section(u':', 1);
            const QStringList xy = arg.split(u',');
            if (kind == "ring"_L1) {
                // The point lies on the ring, so the wheel has to accept the press. The release
                // ends the drag before the next step starts another one.
                QVERIFY(picker->pressWheel(ColorWheelGeometry::huePoint(arg.toDouble())));
                picker->releaseWheel();
            } else if (kind == "square"_L1) {
                // The press lands in the middle so that the square takes the drag; from then on
                // the pointer may leave it. For 2,-1 the drag goes to one width right of the
                // square and one height above it.
                QVERIFY(picker->pressWheel(square.center()));
                picker->dragWheel({square.left() + xy.at(0).toDouble() * square.width(),
                                   square.top() + xy.at(1).toDouble() * square.height()});
                picker->releaseWheel();
            } else if (kind == "hue"_L1) {
                picker->nudgeHue(arg.toDouble());
            } else if (kind == "sv"_L1) {
                picker->nudgeSquare(xy.at(0).toDouble(), xy.at(1).toDouble());
            } else if (kind == "code"_L1) {
                picker->applyCode(arg);
            } else if (kind == "swatch"_L1) {
                picker->chooseSwatch(arg.toInt());
            } else if (kind == "shade"_L1) {
                picker->chooseShade(arg.toInt());
            }
        }
        // Steps that store nothing meet this at once, since the colour is already the expected
        // one. The checks after the barrier are what prove such rows.
        QTRY_COMPARE(f.settings->state().primaryColor, FETCHED(std::optional<quint32>, stored));
        // Every store the steps started is through: none still on its way changes it back.
        storedAfterwards(f);
        // The first comparison may have caught a colour in passing while older stores were still
        // running, so it is repeated once they are done.
        QCOMPARE(f.settings->state().primaryColor, FETCHED(std::optional<quint32>, stored));
        // Reads the preference store as well, so the published state and what the next start would
        // load agree.
        QCOMPARE(f.persistence->readPrimaryColor(), FETCHED(std::optional<quint32>, stored));
        QCOMPARE(picker->codeText(), FETCHED(QString, code));
        // The swatch falls back to the default because the fixture sets no system accent.
        QCOMPARE(f.page->accentColor().rgba(), f.settings->state().primaryColor.value_or(0xFF0097A7u));
    }

    // The picker shows the colour in effect and follows changes made outside it, without
    // storing them as picks.
    void accentPickerFollows() {
        SettingsPageFixture f;
        f.platform.systemAccent = 0xFF112233u;
        awaitTask(f.settings->setPrimaryColor(std::nullopt));
        f.page->activate(u"accentColor"_s);
        ColorPickerModel* picker = f.page->accentDialog()->picker();
        // Nothing is stored, so the picker opens on the system accent 0xFF112233, shown without
        // its alpha.
        QCOMPARE(picker->codeText(), u"112233"_s);
        f.page->accentDialog()->toggleDynamic();
        // Leaving dynamic stores the default colour. That change comes from the settings, not from
        // the picker, so the picker catches up later and is polled.
        QTRY_COMPARE(picker->codeText(), u"0097A7"_s);
        f.page->accentDialog()->pick(QColor(u"#E91E63"_s));
        // Compared without waiting: a pick shows in the picker at once, before its store is
        // through.
        QCOMPARE(picker->codeText(), u"E91E63"_s);
        QTRY_COMPARE(f.settings->state().primaryColor, std::optional<quint32>(0xFFE91E63u));
        awaitTask(f.page->accentDialog()->cancelTask());
        // The setting is empty again and not 0xFF112233. Had the picker stored the colour it was
        // following as a pick, a fixed colour would be found here.
        QCOMPARE(f.settings->state().primaryColor, std::optional<quint32>());
        QCOMPARE(picker->codeText(), u"112233"_s);
    }

    void switchRows_data() {
        // Slide animation, edge trigger and autostart have rows on a desktop only, so this table
        // relies on the fixture's platform being one.
        QTest::addColumn<QString>("key");
        QTest::newRow("remember inputs") << u"rememberInputs"_s;
        QTest::newRow("new on top") << u"newOnTop"_s;
        QTest::newRow("expand") << u"expandDef"_s;
        QTest::newRow("slide animation") << u"slideAnimation"_s;
        QTest::newRow("edge trigger") << u"edgeTrigger"_s;
        QTest::newRow("top bar") << u"hideTopBarOnScroll"_s;
        QTest::newRow("bottom bar") << u"hideBottomBarOnScroll"_s;
        QTest::newRow("autostart") << u"autostart"_s;
    }
    // Moving the switch stores the new value; a tap beside it stores the negation.
    void switchRows() {
        QFETCH(QString, key);
        SettingsPageFixture f;
        // Read from the row and not assumed, so the defaults of the settings may change without
        // breaking this test.
        const bool initial = f.row(key).value(u"value"_s).toBool();
        f.page->setSwitch(key, !initial);
        QTRY_COMPARE(f.row(key).value(u"value"_s).toBool(), !initial);
        // A tap carries no value of its own. It has to start from the value just stored, so it
        // brings the switch back to where it began.
        f.page->activate(key);
        QTRY_COMPARE(f.row(key).value(u"value"_s).toBool(), initial);
    }

    // Taps in quick succession, each before the store of the one before is through: every
    // tap goes on from the value the last one chose, none is lost. Steps: "tap" (on the row),
    // "pick:<mode>" (a theme button), "dynamic" (the accent dialog's toggle).
    void tapsInQuickSuccession_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QVariant>("result");
        // Light goes to System and then to Dark. If the second tap still started from the stored
        // Light, the result would be System.
        QTest::newRow("theme, light: two taps")
            << u"theme"_s << u"tap tap"_s << QVariant(int(ThemeMode::Dark));
        QTest::newRow("theme, light: three taps")
            << u"theme"_s << u"tap tap tap"_s << QVariant(int(ThemeMode::Light));
        // The button chooses Dark, and the tap goes on from there to Light. Counted from the
        // stored Light it would have given System.
        QTest::newRow("theme, dark button then a tap")
            << u"theme"_s << u"pick:2 tap"_s << QVariant(int(ThemeMode::Light));
        // True, false, true: if both taps negated the stored value, the switch would end at false.
        QTest::newRow("switch, two taps") << u"rememberInputs"_s << u"tap tap"_s << QVariant(true);
        QTest::newRow("switch, three taps") << u"newOnTop"_s << u"tap tap tap"_s << QVariant(true);
        // False means the left side: the first tap moves the window to the right and the second
        // one back.
        QTest::newRow("window side, two taps") << u"position"_s << u"tap tap"_s << QVariant(false);
        // The accent dialog's "Dynamic color": on, off, on again.
        QTest::newRow("dynamic colour, twice") << u"accentColor"_s << u"dynamic dynamic"_s << QVariant(false);
    }
    void tapsInQuickSuccession() {
        QFETCH(QString, key);
        QFETCH(QVariant, result);
        SettingsPageFixture f;
        // These five values are the starting points the table's results are worked out from. Each
        // is awaited so that none is still being stored when the taps begin.
        awaitTask(f.settings->setThemeMode(ThemeMode::Light));
        awaitTask(f.settings->setRememberInputs(true));
        awaitTask(f.settings->setNewOnTop(false));
        awaitTask(f.settings->setWindowOnRight(false));
        awaitTask(f.settings->setPrimaryColor(std::nullopt));
        // Nothing in this loop waits or runs the event loop, so no store can finish between two
        // steps.
        for (const QString& step : FETCHED(QString, steps).split(u' ')) {
            if (step == "tap"_L1)
                f.page->activate(key);
            else if (step == "dynamic"_L1)
                f.page->accentDialog()->toggleDynamic();
            else
                f.page->chooseThemeMode(step.section(u':', 1).toInt());
        }
        // The state is read once, after the barrier; polling could stop at a value that is right
        // only in passing.
        storedAfterwards(f);
        const SettingsState& state = f.settings->state();
        // The last branch serves the "position" row, and for the accent row the result tells only
        // whether a colour is stored.
        const QVariant now = key == "theme"_L1            ? QVariant(int(state.themeMode))
                             : key == "rememberInputs"_L1 ? QVariant(state.rememberInputs)
                             : key == "newOnTop"_L1       ? QVariant(state.newOnTop)
                             : key == "accentColor"_L1    ? QVariant(state.primaryColor.has_value())
                                                          : QVariant(state.windowOnRight);
        QCOMPARE(now, result);
    }

    void autostartFailureShowsTheToast() {
        SettingsPageFixture f;
        f.platform.autostartWorks = false;
        awaitTask(f.page->autostartToggled(true));
        // The setting keeps what the user asked for although the platform refused it; the failure
        // shows in the message alone.
        QCOMPARE(f.settings->state().autostart, true);
        // The platform was asked once, with the new value, and not again after the failure.
        QCOMPARE(f.platform.autostartCalls, QList<bool>{true});
        QCOMPARE(f.library.messages.lastText(), u"Failed to update startup setting"_s);
        QVERIFY(f.library.messages.shown.last().error);
    }

    void windowSide() {
        SettingsPageFixture f;
        awaitTask(f.settings->setWindowOnRight(true));
        QCOMPARE(f.subtitle(u"position"_s), u"Right"_s);
        // The row's arrow points to the window's side.
        const int right = f.row(u"position"_s).value(u"glyph"_s).toInt();
        f.page->activate(u"position"_s);
        QTRY_COMPARE(f.settings->state().windowOnRight, false);
        QCOMPARE(f.subtitle(u"position"_s), u"Left"_s);
        // Only the difference is checked, so the test does not depend on the icon's number.
        QVERIFY(f.row(u"position"_s).value(u"glyph"_s).toInt() != right);
        // Unlike a tap on the row, which flips the side, this names the side wanted.
        f.page->chooseWindowSide(true);
        QTRY_COMPARE(f.settings->state().windowOnRight, true);
    }

    void hotkeyRow() {
        SettingsPageFixture f;
        // A broken stored text shows the default hotkey.
        awaitTask(f.settings->setShowHideHotkey(
            HotkeyHelper::parseHotkey(u"{}"_s, HotkeyHelper::defaultToggleHotkey())));
        // The page opens no recorder itself. It sends a signal with the title and the present
        // combination and waits for applyRecordedHotkey().
        QSignalSpy recorder(f.page.get(), &SettingsPageController::hotkeyRecorderRequested);
        f.page->activate(u"hotkey"_s);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.first().at(0).toString(), u"Show LanternWise"_s);
        QCOMPARE(recorder.first().at(1).toString(), f.page->hotkeyText());

        const QString recorded = u"{\"usageCode\":458763,\"modifiers\":[\"alt\",\"control\"]}"_s;
        f.page->applyRecordedHotkey(recorded);
        QTRY_COMPARE(f.page->hotkeyText(), recorded);
        // The text handed on for registering is the same one that was stored, so the row and the
        // working hotkey agree.
        QCOMPARE(f.effects.hotkeys.last(), recorded);
        // A dialog closed without a hotkey changes nothing, also once every store it could
        // have started is through.
        const QStringList applied = f.effects.hotkeys;
        f.page->applyRecordedHotkey(QString());
        storedAfterwards(f);
        QCOMPARE(f.page->hotkeyText(), recorded);
        QCOMPARE(f.effects.hotkeys, applied);
    }

    // Where the desktop decides the trigger (its global shortcuts portal), the tile shows
    // what the desktop reports, and follows a rebinding there; without one, the stored
    // combination.
    void hotkeyTileShowsTheDesktopsTrigger_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("caps");
        // A plus between keys separates the caps, giving three here.
        QTest::newRow("keys joined by +") << u"Shift+Meta+P"_s << QStringList{"Shift", "Meta", "P"};
        // Without a plus there is nothing to split, so the whole sentence becomes one cap.
        QTest::newRow("a sentence") << u"Press Ctrl and L"_s << QStringList{"Press Ctrl and L"};
        // Splitting at each plus would leave "Ctrl" and two empty parts, so a text like this is
        // kept whole.
        QTest::newRow("the plus key itself") << u"Ctrl++"_s << QStringList{"Ctrl++"};
    }
    void hotkeyTileShowsTheDesktopsTrigger() {
        QFETCH(QString, trigger);
        QFETCH(QStringList, caps);
        SettingsPageFixture f;
        test::FakeHotKeys keys;
        HotkeyHelper hotkeys(keys, f.library.translations);
        // The helper goes into the context before a second page is built on it, because the
        // fixture's own page was made without it.
        f.context->hotkeys = &hotkeys;
        SettingsPageController page(*f.context);
        const QStringList stored = page.hotkeyCaps();
        awaitTask(hotkeys.applyHotkeySetting(QString()));
        // Registering alone changes nothing in the tile: as long as the desktop has reported no
        // trigger, the stored combination stays.
        QCOMPARE(page.hotkeyCaps(), stored);

        QSignalSpy changed(&page, &SettingsPageController::changed);
        keys.reportDesktopTrigger(trigger);
        // Exactly one change is announced, and the caps are read after it, as the view would do.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(page.hotkeyCaps(), caps);
        // Another id than the registered hotkey's is not this tile's.
        keys.reportDesktopTrigger(u"Ctrl+X"_s, u"another"_s);
        QCOMPARE(changed.size(), 1);
    }

    void sampleEntry_data() {
        QTest::addColumn<bool>("added");
        QTest::newRow("added") << true;
        QTest::newRow("closed") << false;
    }
    void sampleEntry() {
        QFETCH(bool, added);
        SettingsPageFixture f;
        f.requests.samplesAdded = added;
        QSignalSpy prompts(f.page.get(), &SettingsPageController::showPromptsRequested);
        awaitTask(f.page->openSampleLibrary());
        QCOMPARE(f.requests.sampleLibraries, 1);
        // The page asks for the prompts to be shown only when samples were added; closing the
        // library leaves the user on the settings.
        QCOMPARE(prompts.count(), added ? 1 : 0);
    }

    void outsideLinks() {
        SettingsPageFixture f;
        f.page->activate(u"sendFeedback"_s);
        f.page->activate(u"homepage"_s);
        // The addresses are opened after activate() has returned, so the count is polled before
        // the entries are read.
        QTRY_COMPARE(f.platform.opened.size(), 2);
        QCOMPARE(f.platform.opened.at(0).host(), u"play.google.com"_s);
        QCOMPARE(f.platform.opened.at(1).toString(), u"https://lanternwise.app"_s);
        // Switched on a page already in use: the shop is chosen at each tap, so the same row now
        // leads to the other one.
        f.platform.apple = true;
        f.page->activate(u"sendFeedback"_s);
        QTRY_COMPARE(f.platform.opened.size(), 3);
        QCOMPARE(f.platform.opened.at(2).host(), u"apps.apple.com"_s);
    }

    // "Delete all data" while signed out: only the device user's local rows go, with
    // the staging snapshot and the prompt preferences. With a backend the choice comes
    // first; without one only the data can go, so nothing is asked but the confirmation.
    void deleteAllDataSignedOut_data() {
        QTest::addColumn<bool>("configured");
        QTest::newRow("backend configured") << true;
        QTest::newRow("no backend") << false;
    }
    void deleteAllDataSignedOut() {
        QFETCH(bool, configured);
        SettingsPageFixture f;
        f.account.status.configured = configured;
        const QString device = f.deviceId();
        auto& state = f.library.state;
        // The device user and "other" get a category and a prompt each, so a delete that forgot to
        // look at the owner would show in the counts below.
        state.insertCategory<PromptCategoriesLocalCompanion>(u"c1"_s, device, 1);
        state.insertCategory<PromptCategoriesLocalCompanion>(u"c2"_s, u"other"_s, 1);
        state.insertPrompt<PromptEntriesLocalCompanion>(u"p1"_s, device, 1, std::nullopt, {}, u"c1"_s);
        state.insertPrompt<PromptEntriesLocalCompanion>(u"p2"_s, u"other"_s, 1, std::nullopt, {}, u"c2"_s);
        for (const QString& key : stagingSnapshotKeys())
            f.persistence->store().setNow(key, PreferenceValue(u"{}"_s));
        awaitTask(state.preferences.writeStringList(u"collapsed_prompt_ids"_s, {u"p1"_s}));

        // Set in both rows of the table, but without a backend it is never asked for.
        f.requests.deleteChoice = DeleteDataAction::DataOnly;
        // The one queued answer refuses the first run, which has to leave both prompts in place.
        // The second run finds no answer queued and the fake then confirms.
        f.requests.confirmAnswers = {false};
        awaitTask(f.page->deleteAllData());
        QCOMPARE(state.rows<PromptEntriesLocalTable>().size(), 2);

        // Attached after the refused run, so it counts the signals of the confirmed one alone.
        QSignalSpy prompts(f.page.get(), &SettingsPageController::showPromptsRequested);
        awaitTask(f.page->deleteAllData());
        QCOMPARE(f.requests.confirmations.last(),
                 qMakePair(u"Delete data?"_s, u"All prompts and categories will be permanently deleted."_s));
        const auto entries = state.rows<PromptEntriesLocalTable>();
        const auto categories = state.rows<PromptCategoriesLocalTable>();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().id, u"p2"_s);
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().id, u"c2"_s);
        for (const QString& key : stagingSnapshotKeys())
            QVERIFY2(!f.persistence->store().contains(key), qPrintable(key));
        QVERIFY(!state.preferences.readStringList(u"collapsed_prompt_ids"_s).has_value());
        // Two runs, one clearing: the refused one left the cache alone.
        QCOMPARE(f.account.cacheClears, 1);
        QCOMPARE(f.library.messages.lastText(), u"Local data deleted"_s);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(f.account.onlineDeletes.isEmpty());
        // With a backend each of the two runs showed the choice, the refused one included.
        QCOMPARE(f.requests.deleteChoices.size(), configured ? 2 : 0);
        QCOMPARE(f.account.authSheets, 0);
    }

    void deleteChoiceDismissedDoesNothing() {
        SettingsPageFixture f;
        f.account.status.configured = true;
        // deleteChoice is left unset, which the fake gives back as a dismissed dialog.
        awaitTask(f.page->deleteAllData());
        QCOMPARE(f.requests.deleteChoices, QList<bool>{false});
        QVERIFY(f.requests.confirmations.isEmpty());
    }

    // Signed out, "User account": the sign-in sheet first; closing it without signing
    // in ends the flow.
    void deleteAccountSignedOutNeedsASignIn() {
        SettingsPageFixture f;
        f.account.status.configured = true;
        f.requests.deleteChoice = DeleteDataAction::Account;
        awaitTask(f.page->deleteAllData());
        // Choosing the data alone opens no such sheet while signed out; the account cannot be
        // deleted without knowing whose it is.
        QCOMPARE(f.account.authSheets, 1);
        QVERIFY(f.requests.confirmations.isEmpty());
        QVERIFY(f.account.onlineDeletes.isEmpty());
    }

    void deleteOnline_data() {
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("syncEnabled");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("cacheClears");
        QTest::newRow("data, sync on") << false << true << QString() << u"Delete data for ann@example.com?"_s
                                       << u"All data deleted"_s << 0;
        // With sync off the local rows are removed along with the online ones, which the one cache
        // clearing stands for. With sync on the page does not clear the cache itself.
        QTest::newRow("data, sync off: local data too")
            << false << false << QString() << u"Delete data for ann@example.com?"_s << u"All data deleted"_s
            << 1;
        QTest::newRow("account") << true << true << QString() << u"Delete account for ann@example.com?"_s
                                 << u"Account deleted"_s << 0;
        // The request still goes out and is recorded; only the closing message differs from the
        // successful run.
        QTest::newRow("account fails")
            << true << true << u"boom"_s << u"Delete account for ann@example.com?"_s
            << u"Failed to delete account"_s << 0;
    }
    // The logs name the user by id, never by address.
    void deleteOnline() {
        QFETCH(bool, account);
        SettingsPageFixture f;
        f.account.status = {.configured = true, .signedIn = true, .enabled = FETCHED(bool, syncEnabled)};
        f.account.user = AccountUser{u"user-7"_s, u"ann@example.com"_s, u"email"_s};
        f.account.onlineError = FETCHED(QString, error);
        f.requests.deleteChoice = account ? DeleteDataAction::Account : DeleteDataAction::DataOnly;
        awaitTask(f.page->deleteAllData());
        QCOMPARE(f.requests.confirmations.last().first, FETCHED(QString, title));
        // One request in total; the entry is true for the account and false for the data alone.
        QCOMPARE(f.account.onlineDeletes, QList<bool>{account});
        QCOMPARE(f.library.messages.lastText(), FETCHED(QString, toast));
        QCOMPARE(f.account.cacheClears, FETCHED(int, cacheClears));
        // A log without any entry would pass the search for the address too, so the starting line
        // has to be found as well.
        bool started = false;
        for (const LogRecord& record : f.library.state.logs) {
            // The beginning of the address is enough to search for, so a log line that cuts it
            // short is caught as well.
            QVERIFY2(!record.message.contains(u"ann@"_s), qPrintable(record.message));
            started = started ||
                      record.message.startsWith(u"Starting delete online action. action=DeleteDataAction."_s);
        }
        QVERIFY(started);
    }

    void languageRowAndChoice() {
        SettingsPageFixture f;
        QCOMPARE(f.subtitle(u"language"_s), u"System"_s);
        const QVariantList items = f.page->languageDialog()->languages();
        // The first entry is "System", so 22 are left to choose from.
        QCOMPARE(items.size(), 23);
        QCOMPARE(items.first().toMap().value(u"title"_s).toString(), u"System"_s);

        QSignalSpy done(f.page.get(), &SettingsPageController::languageDialogDone);
        // The German texts are loaded beforehand, so the choice does not depend on how long
        // loading takes.
        awaitTask(f.library.translations.loadLocaleTexts(AppLocale::de));
        f.page->languageDialog()->choose(u"de"_s);
        // The signal marks the end of the choice, so the settings and the store can be read after
        // it without polling.
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(f.settings->state().locale, std::optional<AppLocale>(AppLocale::de));
        QCOMPARE(f.persistence->store().contains(u"locale"_s), true);
        QCOMPARE(f.subtitle(u"language"_s), u"Deutsch"_s);
        QCOMPARE(f.page->languageDialog()->tag(), u"de"_s);

        // An empty tag is the "System" entry.
        f.page->languageDialog()->choose(QString());
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(f.settings->state().locale, std::optional<AppLocale>());
        // Going back to "System" removes the key instead of storing an empty value, so the store
        // looks as if no language had ever been chosen.
        QCOMPARE(f.persistence->store().contains(u"locale"_s), false);
    }

    void exportTranslation_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("suggested");
        // No language is chosen here, and the fixture's texts are the English ones, so the English
        // file is offered.
        QTest::newRow("system") << QString() << u"en"_s << u"LanternWise (en).json"_s;
        QTest::newRow("zh-Hant") << u"zh-Hant"_s << u"zh-Hant"_s << u"LanternWise (zh-Hant).json"_s;
        QTest::newRow("ar") << u"ar"_s << u"ar"_s << u"LanternWise (ar).json"_s;
    }
    // "Edit Translation" writes the shipped file byte for byte.
    void exportTranslation() {
        QFETCH(QString, tag);
        SettingsPageFixture f;
        if (!tag.isEmpty())
            awaitTask(f.settings->changeLocaleSetting(parseAppLocaleTag(tag)));
        const QString path = f.library.state.dir.filePath(u"out.json"_s);
        // No save path is set yet, which stands for a closed file dialog; it must leave no file
        // behind.
        awaitTask(f.page->languageDialog()->exportFile());
        QVERIFY(!QFile::exists(path));
        f.platform.savePath = path;
        awaitTask(f.page->languageDialog()->exportFile());
        QCOMPARE(f.platform.suggestedNames.last(), FETCHED(QString, suggested));
        QFile shipped(u":/assets/i18n/"_s + FETCHED(QString, file) + u".json"_s);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Both files are read raw, without text mode, so a difference in line ends or key order
        // would fail here.
        QCOMPARE(written.readAll(), shipped.readAll());
    }

    // Sections and sub-sections are made on their first read and kept; a locale's tree
    // gives that locale's texts.
    void sectionTree() {
        TranslationSettings translations;
        awaitTask(translations.loadLocaleTexts(AppLocale::ar));
        awaitTask(translations.setAppLocale(AppLocale::ar));
        const auto root = translations.currentTranslations();
        // Addresses are compared, not contents: a section made anew on each call would give two
        // different objects.
        QCOMPARE(&root->settings(), &root->settings());
        QCOMPARE(&root->settings().group(), &root->settings().group());
        QCOMPARE(&root->account().syncStatus(), &root->account().syncStatus());
        // A nested section leads back to the very tree it was read from.
        QCOMPARE(&root->settings().themeMode().root(), root.get());
        QCOMPARE(root->settings().group().colorsUi(), root->text(u"settingsSectionColorsUi"_s));
        // The comparison above would also hold if the Arabic tree gave English texts; this one
        // rules that out.
        QVERIFY(root->settings().group().colorsUi() != u"Colors & UI"_s);
        QCOMPARE(root->welcome().slides().second().title(), root->text(u"welcomeLibraryTitle"_s));
    }

    void maskedAddress() {
        // The first letter and the domain stay readable. A text without an "@" is hidden whole,
        // and an empty one stays empty, so a missing address can still be told from a hidden one.
        QCOMPARE(maskedEmail(u"ann@example.com"_s), u"a***@example.com"_s);
        QCOMPARE(maskedEmail(u"nobody"_s), u"***"_s);
        QCOMPARE(maskedEmail(QString()), QString());
    }
};

// The test class with its Q_OBJECT macro is declared in a source file, so its moc code has to be
// included below or the slots would not link.
QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
