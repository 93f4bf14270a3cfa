// SPDX-License-Identifier: MIT
// The account flows of the whole application in the test's process, against the dev
// backend on loopback (its PostgreSQL read for every check), in the order a user meets
// them on a fresh profile:
//   "Get started" → sign-in sheet (Google and guest; five header taps add e-mail) → create
//   an account, which waits for its confirmation → the confirmation link → sign in with
//   e-mail from the sheet still open → the sample library, synced to the account → the
//   settings page shows the account → sign out while the backend's logout cannot be
//   reached (signed out here, the session kept, owner-only, for its revocation) → a forged
//   callback link changes nothing → sign in through the browser from the settings page
//   (the callback link handed over as a later start hands it) → the earlier account's
//   edited library is offered for import and imported → "Delete all data": data only,
//   then the user account → the home page's account item offers the sign-in again.
// The browser is the test: the application's xdg-open is a stand-in that records the
// address, and the test fills in the backend's authorize page as a browser would.
#include "tests/backend/DevBackendFixture.h"
#include "tests/support/HomeValue.h"
#include "tests/support/RunningApp.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using lw::test::RunningApp;
using lw::test::waitUntil;

namespace {

const QString kEmail = u"new.user@example.test"_s;
const QString kPassword = u"secret-pass"_s;
const QString kBrowserEmail = u"browser.user@example.test"_s;

QString htmlUnescaped(QString text) {
    text.replace(u"&quot;"_s, u"\""_s).replace(u"&#39;"_s, u"'"_s);
    text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    return text;
}

} // namespace

class TestAccountFlows : public QObject {
    Q_OBJECT

    lw::test::DevBackendFixture fx;
    QTemporaryDir bin;
    std::unique_ptr<RunningApp> app;

    // --- the backend's rows ---
    lw::devbackend::PgResult sql(const QString& query, const QList<lw::devbackend::PgParam>& params = {}) {
        return fx.db->connection().exec(query, params);
    }
    int count(const QString& query, const QList<lw::devbackend::PgParam>& params = {}) {
        return sql(query, params).text().toInt();
    }
    int usersWith(const QString& email) {
        return count(u"SELECT count(*) FROM auth.users WHERE email = $1"_s, {email});
    }
    int sessionsOf(const QString& email) {
        return count(u"SELECT count(*) FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id "
                     "WHERE u.email = $1"_s,
                     {email});
    }
    QString userId(const QString& email) {
        return sql(u"SELECT id FROM auth.users WHERE email = $1"_s, {email}).text();
    }
    int rowsOf(const QString& table, const QString& email) {
        return count(u"SELECT count(*) FROM public.%1 WHERE user_id = $1"_s.arg(table), {userId(email)});
    }

    // --- the profile's files ---
    [[nodiscard]] QString sessionPath() const {
        return app->profilePath() + u"/data/LanternWise/session.json"_s;
    }
    [[nodiscard]] QString pendingRevokePath() const {
        return app->profilePath() + u"/data/LanternWise/session.pending-revoke.json"_s;
    }
    [[nodiscard]] QString openedPath() const { return bin.filePath(u"opened.txt"_s); }

    // --- the views ---
    QQuickItem* waitForItem(const QString& name) {
        QQuickItem* found = app->waitForItem(name, 20000);
        if (!found)
            qWarning("no visible item %s; texts on screen: %s", qPrintable(name),
                     qPrintable(app->visibleTexts().join(u" | "_s)));
        return found;
    }
    // Clicks the item once it stands still: sheets slide in and grow as their choices
    // change, and a click at a place the item is leaving lands on its neighbour.
    bool click(QQuickItem* target, std::optional<QPointF> point = std::nullopt) {
        if (!target)
            return false;
        QPointer<QQuickItem> item(target);
        QPointF last(-1e9, -1e9);
        int still = 0;
        const bool settled = waitUntil(
            [&] {
                if (!item)
                    return false;
                const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                still = at == last ? still + 1 : 0;
                last = at;
                QTest::qWait(20);
                return still >= 3;
            },
            20000);
        if (!settled) {
            qWarning("%s did not stand still", qPrintable(item ? item->objectName() : u"an item"_s));
            return false;
        }
        // Messages stay above sheets and take the pointer where they lie (a swipe dismisses
        // them): as a user does, wait for one that covers the item to go.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const auto covered = [&] {
            QQuickItem* toast = app->item(u"toast"_s);
            return toast && toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height())).contains(at);
        };
        if (!waitUntil([&] { return !covered(); }, 15000)) {
            qWarning("a message stayed over %s", qPrintable(item->objectName()));
            return false;
        }
        app->click(item, point);
        return true;
    }
    bool clickItem(const QString& name) { return click(waitForItem(name)); }
    // The open popup named `name` (a sheet, a page over the window: not items themselves).
    QObject* popup(const QString& name) {
        for (QObject* found : app->window().contentItem()->findChildren<QObject*>(name))
            if (found->property("visible").toBool())
                return found;
        return nullptr;
    }
    bool waitForPopup(const QString& name, int ms = 20000) {
        const bool shown = waitUntil([&] { return popup(name) != nullptr; }, ms);
        if (!shown)
            qWarning("no popup %s; texts on screen: %s", qPrintable(name),
                     qPrintable(app->visibleTexts().join(u" | "_s)));
        return shown;
    }
    // Waits for the popup or item named `name` to be gone (closed, its exit transition over).
    bool waitGone(const QString& name, int ms = 20000) {
        return waitUntil([&] { return !popup(name) && !app->item(name); }, ms);
    }
    QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

    bool openSettings() {
        if (!clickItem(u"settingsTab"_s))
            return false;
        return waitForItem(u"settingsList"_s) != nullptr;
    }
    // The row `key` of the settings list, scrolled into the list's view.
    QQuickItem* settingsRow(const QString& key) {
        QQuickItem* list = waitForItem(u"settingsList"_s);
        if (!list)
            return nullptr;
        const int sections = list->property("count").toInt();
        const auto inView = [&](QQuickItem* row) {
            const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            // Above the bottom bar too, while it shows: a click there would land on the bar.
            QQuickItem* tab = app->item(u"settingsTab"_s);
            const qreal limit =
                tab ? std::min(list->height(), tab->mapToItem(list, QPointF(0, 0)).y()) : list->height();
            return r.top() >= 0 && r.bottom() <= limit;
        };
        for (int index = -1; index < sections; ++index) {
            if (index >= 0) {
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
                QTest::qWait(0);
            }
            QQuickItem* row = app->item(u"row_"_s + key);
            if (row && inView(row))
                return row;
        }
        qWarning("the settings row %s is not in the list", qPrintable(key));
        return nullptr;
    }
    QQuickItem* rowPart(const QString& key, const QString& part) {
        QQuickItem* row = settingsRow(key);
        if (!row)
            return nullptr;
        QList<QQuickItem*> stack{row};
        while (!stack.isEmpty()) {
            QQuickItem* it = stack.takeFirst();
            if (it->objectName() == part && it->isVisible())
                return it;
            stack.append(it->childItems());
        }
        return nullptr;
    }
    // The account row's button ("Sign in" or "Sign out") once it reads `label`.
    QQuickItem* accountButton(const QString& label) {
        QQuickItem* button = nullptr;
        const bool shown = waitUntil(
            [&] {
                button = rowPart(u"account"_s, u"button_account"_s);
                return button && textOf(button) == label;
            },
            20000);
        if (!shown)
            qWarning("the account row's button reads \"%s\", not \"%s\"", qPrintable(textOf(button)),
                     qPrintable(label));
        return shown ? button : nullptr;
    }
    void type(const QString& field, const QString& text) {
        QQuickItem* input = waitForItem(field);
        QVERIFY(input);
        QVERIFY(click(input));
        QTRY_VERIFY(input->hasActiveFocus());
        app->type(text);
        QTRY_COMPARE(textOf(input), text);
    }
    // The e-mail page over the sheet: fills it in and submits it (create: in the mode that
    // makes an account).
    void submitEmailPage(bool create) {
        QVERIFY(clickItem(u"auth_email"_s));
        QVERIFY(waitForPopup(u"emailAuthPage"_s));
        QTRY_VERIFY(popup(u"emailAuthPage"_s)->property("opened").toBool());
        if (create)
            QVERIFY(clickItem(u"switchMode"_s));
        type(u"emailField"_s, kEmail);
        if (QTest::currentTestFailed())
            return;
        type(u"passwordField"_s, kPassword);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(clickItem(u"emailSubmit"_s));
    }

    // What a browser does with the authorize page: fills in its form and follows the
    // answer's redirect, which is the application's callback link.
    QString signInInBrowser(const QString& address) {
        const QString base = fx.backend->baseUrl();
        if (!address.startsWith(base))
            return {};
        const auto page = fx.http.send("GET", address.mid(base.size()), {}, {}, false);
        if (page.status != 200)
            return {};
        static const QRegularExpression hidden(
            u"<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"_s);
        QStringList fields;
        for (auto it = hidden.globalMatch(QString::fromUtf8(page.body)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            fields << m.captured(1) + u'=' +
                          QString::fromLatin1(QUrl::toPercentEncoding(htmlUnescaped(m.captured(2))));
        }
        fields << u"email="_s + QString::fromLatin1(QUrl::toPercentEncoding(kBrowserEmail));
        const auto answer = fx.http.send("POST", u"/auth/v1/authorize"_s, fields.join(u'&').toUtf8(),
                                         {{"Content-Type", "application/x-www-form-urlencoded"}}, false);
        if (answer.status != 302)
            return {};
        return QString::fromUtf8(answer.header("Location"));
    }

  private Q_SLOTS:
    void initTestCase() {
        LW_START_FIXTURE(fx);
        // Sign-ups wait for the confirmation of their address.
        fx.backend->setAutoConfirm(false);
        qputenv("LW_BACKEND_URL", fx.backend->baseUrl().toUtf8());
        qputenv("LW_BACKEND_PUBLISHABLE_KEY", fx.backend->settings().publishableKey.toUtf8());
        qputenv("LW_SYNC_ENDPOINT", fx.backend->baseUrl().toUtf8());
        // The profile's browser: what the application hands to xdg-open is recorded, and
        // xdg-open runs on, as it does while the browser it started runs, until the test
        // closes the browser (at most 30 s): the callback link arrives meanwhile.
        QFile opener(bin.filePath(u"xdg-open"_s));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(
            "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$LW_TEST_OPENED\"\n"
            "for i in $(seq 300); do [ -e \"$LW_TEST_OPENED.closed\" ] && exit 0; sleep 0.1; done\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("LW_TEST_OPENED", openedPath().toUtf8());
        qputenv("PATH", bin.path().toUtf8() + ':' + qgetenv("PATH"));
        app = std::make_unique<RunningApp>();
        QVERIFY(app->start());
    }

    void cleanupTestCase() {
        app.reset();
        fx.stop();
    }

    // First run: "Get started" opens the sheet with Google and the guest choice; five
    // quick taps on its header add the e-mail choice; a new account waits for the
    // confirmation of its address, without a session.
    void firstRunCreatesAnAccountThatWaitsForItsConfirmation() {
        QVERIFY(app->waitForPage(u"welcomePage"_s));
        QQuickItem* fab = waitForItem(u"welcomeFab"_s);
        QVERIFY(fab);
        QVERIFY(click(fab));
        QTRY_COMPARE(textOf(fab), u"Get started"_s);
        QVERIFY(click(fab));
        QVERIFY(waitForItem(u"auth_google"_s));
        QVERIFY(app->item(u"auth_guest"_s));
        QVERIFY2(!app->item(u"auth_email"_s), "the e-mail choice shows before the header taps");
        QQuickItem* header = waitForItem(u"sheetHeader"_s);
        QVERIFY(header);
        QVERIFY(click(header));
        for (int tap = 1; tap < 5; ++tap)
            app->click(header);
        QVERIFY(waitForItem(u"auth_email"_s));

        submitEmailPage(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitGone(u"emailAuthPage"_s), "the e-mail page stayed after the sign-up");
        QTRY_VERIFY_WITH_TIMEOUT(app->visibleTexts().contains(u"Check your email to confirm your account"_s),
                                 10000);
        QCOMPARE(usersWith(kEmail), 1);
        QCOMPARE(
            sql(u"SELECT email_confirmed_at IS NULL FROM auth.users WHERE email = $1"_s, {kEmail}).text(),
            u"t"_s);
        QCOMPARE(sessionsOf(kEmail), 0);
        QVERIFY(!QFile::exists(sessionPath()));

        // The link the e-mail brings.
        const QString token =
            sql(u"SELECT confirmation_token FROM auth.users WHERE email = $1"_s, {kEmail}).text();
        QVERIFY(!token.isEmpty());
        QCOMPARE(fx.http.send("GET", u"/auth/v1/verify?type=signup&token="_s + token, {}, {}, false).status,
                 200);
        QCOMPARE(
            sql(u"SELECT email_confirmed_at IS NOT NULL FROM auth.users WHERE email = $1"_s, {kEmail}).text(),
            u"t"_s);
    }

    // Signing in from the sheet that is still open closes it and the welcome page; the
    // session is kept; the sample library the new account takes is synced to it; the
    // settings page names the account.
    void emailSignInSyncsTheSampleLibrary() {
        QVERIFY2(popup(u"authSheet"_s), "the sheet closed after the sign-up");
        submitEmailPage(false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitGone(u"emailAuthPage"_s), "the e-mail page stayed after the sign-in");
        QTRY_COMPARE_WITH_TIMEOUT(sessionsOf(kEmail), 1, 20000);
        QVERIFY(QFile::exists(sessionPath()));
        QVERIFY2(waitGone(u"auth_google"_s), "the sheet stayed after the sign-in");
        QVERIFY2(app->waitForPage(u"sampleLibraryPage"_s, 20000),
                 "the new account was not offered the samples");
        QVERIFY(!app->item(u"welcomePage"_s, false));
        QVERIFY(clickItem(u"addSamplesButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"prompt_entries"_s, kEmail), 36, 30000);
        QCOMPARE(rowsOf(u"prompt_categories"_s, kEmail), 6);
        QVERIFY(app->waitForPage(u"homePage"_s, 20000));

        QVERIFY(openSettings());
        QVERIFY(accountButton(u"Sign out"_s));
        QCOMPARE(textOf(rowPart(u"account"_s, u"rowSubtitle"_s)), kEmail);
    }

    // Signing out while the backend's logout cannot be reached signs out here and keeps
    // the session, readable by the user alone, to be ended on the backend later.
    void signOutWhileTheLogoutFailsKeepsTheSessionToEnd() {
        lw::devbackend::Fault reset;
        reset.pathPrefix = u"/auth/v1/logout"_s;
        reset.resetConnection = true;
        fx.backend->faults().add(reset);
        QQuickItem* signOut = accountButton(u"Sign out"_s);
        QVERIFY(click(signOut));
        QVERIFY(clickItem(u"confirmOk"_s));
        QVERIFY(accountButton(u"Sign in"_s));
        QTRY_VERIFY(!QFile::exists(sessionPath()));
        QTRY_VERIFY(QFile::exists(pendingRevokePath()));
        // The account's library stays on this device.
        QObject* home = app->home();
        QVERIFY(home);
        QTRY_VERIFY(!lw::test::homeValue(home, "bars.signedIn").toBool());
        QTRY_COMPARE(lw::test::homeValue(home, "library.liveCount").toInt(), 36);
        QCOMPARE(QFile::permissions(pendingRevokePath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(sessionsOf(kEmail), 1);
    }

    // A callback link that no sign-in waits for, handed over by a later start: refused
    // at once, nothing changes.
    void forgedCallbackLinkChangesNothing() {
        const int users = count(u"SELECT count(*) FROM auth.users"_s);
        const int sessions = count(u"SELECT count(*) FROM auth.sessions"_s);
        Q_EMIT app->instanceActivation().activated({u"lanternwise://login-callback?state=s&code=x"_s});
        QCOMPARE(count(u"SELECT count(*) FROM auth.users"_s), users);
        QCOMPARE(count(u"SELECT count(*) FROM auth.sessions"_s), sessions);
        QVERIFY(!QFile::exists(sessionPath()));
        QVERIFY(accountButton(u"Sign in"_s));
    }

    // Signed out, the library here is the earlier account's, and it is edited; the browser
    // sign-in from the settings page completes by the callback link a later start hands
    // over, ends the earlier account's session on the backend, and asks whether to import
    // the edited library into the new account: imported, it reaches the backend.
    void browserSignInImportsTheEditedLibrary() {
        QObject* home = app->home();
        QVERIFY(home);
        QTRY_COMPARE(lw::test::homeValue(home, "library.liveCount").toInt(), 36);
        // The edit itself is the home page's business; here it only has to be made.
        const QString trashed = lw::test::homeValue(home, "library.livePromptIds").toStringList().value(0);
        QVERIFY(QMetaObject::invokeMethod(lw::test::homeValue(home, "actions").value<QObject*>(),
                                          "trashOnePrompt", Q_ARG(QString, trashed)));
        QTRY_COMPARE(lw::test::homeValue(home, "library.trashCount").toInt(), 1);

        QFile::remove(openedPath());
        QFile::remove(openedPath() + u".closed"_s);
        QQuickItem* signIn = accountButton(u"Sign in"_s);
        QVERIFY(click(signIn));
        QVERIFY(clickItem(u"auth_google"_s));
        QString address;
        QVERIFY2(waitUntil(
                     [&] {
                         QFile opened(openedPath());
                         if (!opened.open(QIODevice::ReadOnly))
                             return false;
                         address = QString::fromUtf8(opened.readAll()).trimmed();
                         return !address.isEmpty();
                     },
                     20000),
                 "the browser was not opened");
        QVERIFY2(address.contains(u"/auth/v1/authorize?"_s), qPrintable(address));
        const QString link = signInInBrowser(address);
        QVERIFY2(link.startsWith(u"lanternwise://login-callback?"_s), qPrintable(link));
        Q_EMIT app->instanceActivation().activated({link});

        QTRY_COMPARE_WITH_TIMEOUT(sessionsOf(kBrowserEmail), 1, 20000);
        QCOMPARE(
            sql(u"SELECT raw_app_meta_data->>'provider' FROM auth.users WHERE email = $1"_s, {kBrowserEmail})
                .text(),
            u"google"_s);
        QTRY_VERIFY(QFile::exists(sessionPath()));
        QVERIFY2(waitGone(u"auth_google"_s), "the sheet stayed after the sign-in");
        // The earlier account's session ended on the backend once it answered again.
        QTRY_COMPARE_WITH_TIMEOUT(sessionsOf(kEmail), 0, 20000);
        QTRY_VERIFY(!QFile::exists(pendingRevokePath()));

        // The browser closes; the window stays and the import question follows.
        QFile closed(openedPath() + u".closed"_s);
        QVERIFY(closed.open(QIODevice::WriteOnly));
        closed.close();
        QVERIFY2(waitForPopup(u"importLocalDataDialog"_s), "the edited library was not offered for import");
        QVERIFY(clickItem(u"importLocalDataImport"_s));
        // The library as it stands here: a prompt in the trash is not imported.
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"prompt_entries"_s, kBrowserEmail), 35, 30000);
        QCOMPARE(rowsOf(u"prompt_categories"_s, kBrowserEmail), 6);
        const QString trashedOrigin =
            sql(u"SELECT origin_id FROM public.prompt_entries WHERE id = $1"_s, {trashed}).text();
        QVERIFY(!trashedOrigin.isEmpty());
        QCOMPARE(count(u"SELECT count(*) FROM public.prompt_entries WHERE user_id = $1 AND origin_id = $2"_s,
                       {userId(kBrowserEmail), trashedOrigin}),
                 0);
        QCOMPARE(
            count(u"SELECT count(*) FROM public.prompt_entries WHERE user_id = $1 AND deleted_at IS NULL"_s,
                  {userId(kBrowserEmail)}),
            35);
        QVERIFY(accountButton(u"Sign out"_s));
        QCOMPARE(textOf(rowPart(u"account"_s, u"rowSubtitle"_s)), kBrowserEmail);
        QTRY_VERIFY(lw::test::homeValue(home, "bars.signedIn").toBool());
    }

    // "Delete all data": data only removes the account's rows on the backend and keeps
    // the user; the user account removes the user and signs out here.
    void deleteAllData_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("data only") << u"deleteDataOnly"_s;
        QTest::newRow("user account") << u"deleteUserAccount"_s;
    }
    void deleteAllData() {
        QFETCH(QString, choice);
        const bool account = choice == u"deleteUserAccount"_s;
        QVERIFY(openSettings());
        QQuickItem* row = settingsRow(u"deleteAllData"_s);
        // On its title: the floating button docked in the bar stands over the row's middle.
        QVERIFY(click(row, QPointF(48, row->height() / 2)));
        QVERIFY(clickItem(choice));
        QVERIFY(clickItem(u"confirmOk"_s));
        // The deletion ends on the prompts tab.
        QObject* home = app->home();
        QVERIFY(home);
        QTRY_COMPARE_WITH_TIMEOUT(lw::test::homeValue(home, "nav.tab").toInt(), 0, 20000);
        if (account) {
            QTRY_COMPARE_WITH_TIMEOUT(usersWith(kBrowserEmail), 0, 20000);
            QTRY_VERIFY(!QFile::exists(sessionPath()));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"prompt_entries"_s, kBrowserEmail), 0, 20000);
            QCOMPARE(rowsOf(u"prompt_categories"_s, kBrowserEmail), 0);
            QCOMPARE(usersWith(kBrowserEmail), 1);
        }
        // The library is empty here too, and the home page shows it.
        QTRY_COMPARE(lw::test::homeValue(home, "library.liveCount").toInt(), 0);
        QTRY_COMPARE(lw::test::homeValue(home, "bars.signedIn").toBool(), !account);
        QVERIFY(openSettings());
        QVERIFY(accountButton(account ? u"Sign in"_s : u"Sign out"_s));
        QCOMPARE(usersWith(kEmail), 1);
    }

    // Signed out, the home page's account item offers the sign-in sheet.
    void homeAccountItemOffersTheSignIn() {
        QVERIFY(clickItem(u"promptsTab"_s));
        QVERIFY(clickItem(u"accountItem"_s));
        QVERIFY(waitForItem(u"auth_google"_s));
        app->key(Qt::Key_Escape);
        QVERIFY(waitGone(u"auth_google"_s));
        QVERIFY(!QFile::exists(sessionPath()));
    }
};

QTEST_MAIN(TestAccountFlows)
#include "tst_accountflows.moc"
