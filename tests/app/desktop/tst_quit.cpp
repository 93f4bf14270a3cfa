// SPDX-License-Identifier: MIT
// Quitting and starting again, with the whole application in the test's process over a
// library of four prompts:
//   - a restart shows the library at rest: the first frame that shows the cards shows them
//     and the bottom bar in place, not growing in, so what a user clicks at once is what is
//     under the pointer (a click on the first card's run button right after the start opens
//     its send page);
//   - a value typed into the send page just before Control+Q or SIGTERM, long before the
//     page's own delayed save, is in the preference file afterwards and shows again in the
//     field at the next start;
//   - Control+Q and SIGTERM end the event loop with exit code 0 from every page and popup
//     a user can leave open (the home page in each mode, the send page and its date
//     picker, the editor with unsaved changes, the delete confirmation, the sign-in sheet,
//     the sample library), and nothing of the library changes on the way.
//   - the same with the export's save panel open (a window and an event loop of its own).
//   - quitting from the welcome page, the home page, the editor, the send page and the
//     settings logs nothing at WARNING or above, the views' teardown included.
// The exit code of the real process is tst_real_desktop_x11's.
#include "tests/app/desktop/QuitRun.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/HomeValue.h"
#include "tests/support/RunningApp.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickView>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

using namespace Qt::Literals::StringLiterals;
using lw::test::exitCodeAfter;
using lw::test::RunningApp;
using lw::test::waitUntil;

namespace {

bool execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("%s", error);
    sqlite3_free(error);
    return ok;
}

// Two categories with two prompts each, as the library file holds them; the first card is
// "Meeting notes" with a text field and a date field.
bool seedLibrary(const RunningApp& app) {
    QFile deviceFile(app.profilePath() + u"/data/LanternWise/device_id"_s);
    if (!deviceFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray user = deviceFile.readAll().trimmed();
    sqlite3* db = nullptr;
    if (sqlite3_open(app.databasePath().toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = QByteArray(R"(
        BEGIN;
        INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at,
            deleted_at, sort_order, last_modified_by) VALUES
          ('c-writing', '@', 'c-writing', 'Writing', 2201331, 984042, '2024-05-01T08:00:00.000Z',
           '2024-05-01T08:00:00.000Z', NULL, 0, '@'),
          ('c-coding', '@', 'c-coding', 'Coding', 2201331, 984042, '2024-05-01T08:00:00.000Z',
           '2024-05-01T08:00:00.000Z', NULL, 1, '@');
        INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at,
            updated_at, deleted_at, sort_order, last_modified_by) VALUES
          ('p-notes', '@', 'p-notes', 'Meeting notes', 'Summarise these notes: [Notes]
Due: [Due|date::2024-03-01]', 'c-writing', '2024-05-01T08:00:00.000Z', '2024-05-01T08:00:00.000Z', NULL, 0, '@'),
          ('p-proof', '@', 'p-proof', 'Proofread', 'Proofread this: [Text]', 'c-writing',
           '2024-05-01T08:00:00.000Z', '2024-05-01T08:00:00.000Z', NULL, 1, '@'),
          ('p-review', '@', 'p-review', 'Code review', 'Review this code: [Code]', 'c-coding',
           '2024-05-01T08:00:00.000Z', '2024-05-01T08:00:00.000Z', NULL, 2, '@'),
          ('p-explain', '@', 'p-explain', 'Explain', 'Explain this error: [Error]', 'c-coding',
           '2024-05-01T08:00:00.000Z', '2024-05-01T08:00:00.000Z', NULL, 3, '@');
        COMMIT;)")
                               .replace('@', user);
    const bool ok = execute(db, sql.constData());
    sqlite3_close(db);
    return ok;
}

// The prompts' ids, text lengths, places and whether they are live, in the library file.
QString libraryRows(const RunningApp& app) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(app.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return {};
    sqlite3_stmt* statement = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(
            db,
            "SELECT id || ':' || length(prompt) || ':' || CAST(sort_order AS INTEGER) || ':' || "
            "(deleted_at IS NULL) FROM prompt_entries_local ORDER BY sort_order",
            -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows.join(u' ');
}

// Watches the first frames of the next window that is shown: how the prompt cards stand in
// the first frame that has any (each card's scale and opacity, which the list's add
// transition animates).
class FirstCardsFrame : public QObject {
  public:
    explicit FirstCardsFrame(const RunningApp& app) : m_app(app) { qApp->installEventFilter(this); }

    bool seen = false;
    QStringList unsettled;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* window = qobject_cast<QQuickWindow*>(target);
        if (event->type() == QEvent::Expose && window && !m_watching) {
            m_watching = true;
            // On the GUI thread, after the frame's layout and animations, before it is drawn.
            connect(window, &QQuickWindow::afterAnimating, this, [this] { look(); });
        }
        return false;
    }

  private:
    void look() {
        if (seen)
            return;
        const QList<QQuickItem*> cards = m_app.items(u"promptCard"_s, false);
        if (cards.isEmpty())
            return;
        seen = true;
        for (QQuickItem* frame : cards) {
            const QQuickItem* card = frame->parentItem();
            if (card->scale() != 1 || card->opacity() != 1)
                unsettled.append(u"a card at scale %1, opacity %2"_s.arg(card->scale()).arg(card->opacity()));
        }
        // The bottom bar's tabs stand wholly in the window.
        for (const QString& name : {u"promptsTab"_s, u"categoriesTab"_s, u"settingsTab"_s}) {
            const QQuickItem* tab = m_app.item(name, false);
            const QRectF place =
                tab ? tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height())) : QRectF();
            if (!tab || place.bottom() > tab->window()->height() || place.height() == 0)
                unsettled.append(name + u" at "_s + QString::number(place.top()));
        }
    }

    const RunningApp& m_app;
    bool m_watching = false;
};

} // namespace

class TestQuit : public QObject {
    Q_OBJECT

    std::unique_ptr<RunningApp> m_app;
    QString m_rows;

    // Brings the running application into `state` (see quitsFromEveryState); true once
    // it shows.
    bool reach(const QString& state) {
        RunningApp& app = *m_app;
        if (!app.waitForPage(u"homePage"_s))
            return false;
        QObject* home = app.home();
        const auto homeIs = [&](const char* property, const QVariant& value) {
            return waitUntil([&] { return lw::test::homeValue(home, property) == value; });
        };
        if (state == u"home"_s)
            return true;
        if (state == u"search"_s) {
            app.type(u"m"_s);
            return homeIs("nav.searchOpen", true);
        }
        if (state == u"select"_s) {
            QMetaObject::invokeMethod(home, "onPromptLongPress", Q_ARG(QString, u"p-notes"_s));
            return homeIs("nav.mode", 1);
        }
        if (state == u"reorder"_s) {
            QMetaObject::invokeMethod(home, "enterReorderMode");
            return homeIs("nav.mode", 2) && app.waitForItem(u"reorderList"_s);
        }
        if (state == u"categories"_s) {
            app.click(app.waitForItem(u"categoriesTab"_s));
            return homeIs("nav.tab", 1);
        }
        if (state == u"trash"_s) {
            QMetaObject::invokeMethod(home, "applyPromptFilter", Q_ARG(int, -1));
            return homeIs("nav.trashView", true);
        }
        if (state == u"send"_s)
            return openSendPage();
        if (state == u"picker"_s) {
            if (!openSendPage())
                return false;
            app.click(app.waitForItem(u"dateTimePickerButton"_s));
            return app.waitForItem(u"datePickerOk"_s) != nullptr;
        }
        if (state == u"editor"_s) {
            app.click(app.waitForItem(u"cardEditButton"_s));
            if (!app.waitForPage(u"promptEditPage"_s))
                return false;
            QQuickItem* body = app.waitForItem(u"bodyField"_s);
            app.click(body);
            if (!waitUntil([&] { return body && body->hasActiveFocus(); }))
                return false;
            app.key(Qt::Key_End, Qt::ControlModifier);
            app.type(u" and more"_s);
            return body->property("text").toString().endsWith(u" and more"_s);
        }
        if (state == u"dialog"_s || state == u"samples"_s) {
            app.click(app.waitForItem(u"settingsTab"_s));
            QQuickItem* list = app.waitForItem(u"settingsList"_s);
            if (!list)
                return false;
            const QString row = state == u"dialog"_s ? u"row_deleteAllData"_s : u"row_samplePrompts"_s;
            // The row may lie below the window's end: the list makes it once it is in view,
            // so the list moves down until the row stands clear of the bottom bar.
            QQuickItem* target = nullptr;
            if (!waitUntil([&] {
                    target = app.item(row);
                    const qreal clear = list->mapToScene(QPointF(0, list->height())).y() - 160;
                    if (target && target->mapToScene(QPointF(0, target->height())).y() <= clear)
                        return true;
                    list->setProperty("contentY", list->property("contentY").toReal() + 100);
                    return false;
                }))
                return false;
            if (state == u"samples"_s) {
                app.click(target);
                return app.waitForPage(u"sampleLibraryPage"_s);
            }
            // Without a backend there is no account to choose: the confirmation comes at once.
            app.click(target);
            return app.waitForItem(u"confirmOk"_s) != nullptr;
        }
        if (state == u"settings"_s) {
            app.click(app.waitForItem(u"settingsTab"_s));
            return app.waitForItem(u"settingsList"_s) != nullptr;
        }
        if (state == u"signin"_s) {
            app.click(app.waitForItem(u"accountItem"_s));
            return app.waitForItem(u"auth_google"_s) != nullptr;
        }
        qWarning("no such state: %s", qPrintable(state));
        return false;
    }

    bool openSendPage() {
        if (!m_app->waitForPage(u"homePage"_s))
            return false;
        m_app->click(m_app->waitForItem(u"runButton"_s));
        return m_app->waitForPage(u"promptSendPage"_s);
    }

    // The exit code of the application ended as a desktop does (SIGTERM) or by Control+Q.
    int quitBy(bool signal) {
        return exitCodeAfter([&] {
            if (signal)
                std::raise(SIGTERM);
            else
                m_app->key(Qt::Key_Q, Qt::ControlModifier);
        });
    }

  private Q_SLOTS:
    void initTestCase() {
        m_app = std::make_unique<RunningApp>();
        m_app->writePreferences({{u"slide_animation"_s, false}});
        QVERIFY(m_app->start());
        m_app->stop();
        QVERIFY(seedLibrary(*m_app));
        m_rows = libraryRows(*m_app);
        QCOMPARE(m_rows, u"p-notes:58:0:1 p-proof:22:1:1 p-review:24:2:1 p-explain:27:3:1"_s);
    }

    void cleanup() { m_app->stop(); }

    void cleanupTestCase() {
        // Nothing of it changed the library: no prompt was saved, deleted or moved.
        QCOMPARE(libraryRows(*m_app), m_rows);
        m_app.reset();
    }

    // The cards of a restart's library arrive while the window is still hidden; the list
    // lays them out only with the first frame after the show. They must not grow in from a
    // quarter of their size there: a click right after the start would land on whatever
    // the shrunken card left under the pointer (the edit button where the run button stands
    // at rest). Nor must the bottom bar slide up from nothing then: a tab clicked at once
    // would be missed.
    void restartShowsTheLibraryAtRest() {
        FirstCardsFrame first(*m_app);
        QVERIFY(m_app->start());
        QVERIFY2(waitUntil([&] { return first.seen; }), "no frame showed the prompt cards");
        QVERIFY2(first.unsettled.isEmpty(), qPrintable(first.unsettled.join(u", "_s)));

        m_app->click(m_app->items(u"runButton"_s).value(0));
        QVERIFY2(m_app->waitForPage(u"promptSendPage"_s, 20000),
                 qPrintable(u"a click on the first card's run button opened "_s +
                            (m_app->currentPage() ? m_app->currentPage()->objectName() : u"nothing"_s)));
    }

    // Every page and popup a user can leave open ends with the process: the application's
    // Control+Q (a shortcut of the whole application, whichever item has the keys) and the
    // desktop's SIGTERM both go through the termination handshake, which ends the event
    // loop with exit code 0.
    void quitsFromEveryState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("signal");
        for (const char* state : {"home", "search", "select", "reorder", "categories", "trash", "send",
                                  "picker", "editor", "dialog", "signin", "samples"}) {
            QTest::addRow("%s by Control+Q", state) << QString::fromLatin1(state) << false;
            QTest::addRow("%s by SIGTERM", state) << QString::fromLatin1(state) << true;
        }
    }
    void quitsFromEveryState() {
        QFETCH(QString, state);
        QFETCH(bool, signal);
        QVERIFY(m_app->start());
        QVERIFY2(reach(state),
                 qPrintable(u"the state was not reached; the page is "_s +
                            (m_app->currentPage() ? m_app->currentPage()->objectName() : u"moving"_s)));
        const int code = quitBy(signal);
        QCOMPARE(code, 0);
    }

    // The export's save panel is a window of its own with an event loop of its own: Control+Q
    // typed into it and SIGTERM while it shows end the application's loop too.
    void quitsFromTheSavePanel_data() {
        QTest::addColumn<bool>("signal");
        QTest::newRow("Control+Q") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void quitsFromTheSavePanel() {
        QFETCH(bool, signal);
        QVERIFY(m_app->start());
        QVERIFY(m_app->waitForPage(u"homePage"_s));
        m_app->click(m_app->waitForItem(u"settingsTab"_s));
        QQuickItem* exportRow = m_app->waitForItem(u"row_exportData"_s);
        QVERIFY(exportRow);
        bool panelShown = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel || !panel->windowHandle() || !panel->windowHandle()->isExposed())
                return;
            poll.stop();
            panelShown = true;
            if (signal)
                std::raise(SIGTERM);
            else
                QTest::keyClick(panel->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        });
        // The panel's loop runs inside the click's handling: the quit comes from the poll.
        const int code = exitCodeAfter([&] {
            poll.start(20);
            m_app->click(exportRow);
        });
        QVERIFY2(panelShown, "the save panel did not show");
        QCOMPARE(code, 0);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void typedValueIsKeptAtTheQuit_data() {
        QTest::addColumn<bool>("signal");
        QTest::newRow("Control+Q") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void typedValueIsKeptAtTheQuit() {
        QFETCH(bool, signal);
        const QString value = signal ? u"notes-term"_s : u"notes-ctrlq"_s;
        QVERIFY(m_app->start());
        QVERIFY(openSendPage());
        QQuickItem* field = m_app->waitForItem(u"fieldText"_s);
        QVERIFY(field);
        m_app->click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->key(Qt::Key_A, Qt::ControlModifier);
        m_app->type(value);
        QCOMPARE(field->property("text").toString(), value);

        const int code = quitBy(signal);
        QCOMPARE(code, 0);
        m_app->stop();
        // The inputs are kept as a JSON text of their own.
        const QJsonArray stored =
            QJsonDocument::fromJson(
                m_app->preferences().value(u"prompt_inputs_p-notes"_s).toString().toUtf8())
                .object()
                .value(u"values"_s)
                .toArray();
        QVERIFY2(stored.contains(value), qPrintable(u"stored: "_s + QJsonDocument(stored).toJson()));

        QVERIFY(m_app->start());
        QVERIFY(openSendPage());
        field = m_app->waitForItem(u"fieldText"_s);
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), value);
    }

    // A quit takes the pages down with the window: none of them may then run into an item
    // or an id already gone (a QML error is a warning record), nor may anything else on the
    // way out warn.
    void quitLogsNoWarning_data() {
        QTest::addColumn<QString>("state");
        // The welcome page last: its profile of its own is the process's from then on.
        for (const char* state : {"home", "editor", "send", "settings", "welcome"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }
    void quitLogsNoWarning() {
        QFETCH(QString, state);
        // The welcome page shows only in a profile of its own, at its first start.
        std::unique_ptr<RunningApp> firstRun;
        if (state == u"welcome"_s)
            firstRun = std::make_unique<RunningApp>();
        RunningApp& app = firstRun ? *firstRun : *m_app;
        QVERIFY(app.start());
        if (state == u"welcome"_s)
            QVERIFY(app.waitForPage(u"welcomePage"_s));
        else
            QVERIFY2(reach(state), "the state was not reached");
        // The start has set the log's sink: the capture takes its place from here.
        const lw::test::CapturedLog log;
        QCOMPARE(exitCodeAfter([&] { app.key(Qt::Key_Q, Qt::ControlModifier); }), 0);
        app.stop();
        QStringList warnings;
        for (const QString& line : log.lines()) {
            if (line.contains(u"[WARNING]"_s) || line.contains(u"[SEVERE]"_s) || line.contains(u"[SHOUT]"_s))
                warnings.append(line);
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestQuit)
#include "tst_quit.moc"
