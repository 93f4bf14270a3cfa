// SPDX-License-Identifier: MIT
// The library in the whole application, checked in its models and in the library file:
// a fresh start leaves the file at schema version 3 with the four tables; with 50 prompts
// in 6 categories (three in the trash), every mode and page of the home page in the light
// and the dark theme (select, reorder, the category dialog, the trash by the filter
// chooser) writes nothing; a typed letter opens the search; the keyboard's long press
// (Down, then Space) and the pointer's enter select mode; a dragged category is written
// only when reordering is saved; a prompt created in the editor, moved to the trash,
// restored and deleted for good shows the matching rows in the file; pulling the list
// while signed out offers the sign-in instead of syncing.
// The functions run in their order on one profile; each leaves the home page in view mode.
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

const QStringList categoryNames{u"Writing"_s,   u"Coding"_s,   u"Research"_s,
                                u"Marketing"_s, u"Learning"_s, u"Personal"_s};

// 50 prompts in the 6 categories; prompts 3 and 10 moved to the trash two days ago, 17
// three days ago.
QString pagesSeedSql(const QString& user) {
    const QList<qint64> colors{16007990, 10233776, 2201331, 38536, 16761095, 7951688};
    const QList<qint64> icons{983627, 984270, 983401, 983881, 984180, 983761};
    const QStringList topics{u"Summarise"_s, u"Proofread"_s,  u"Explain"_s, u"Outline"_s, u"Translate"_s,
                             u"Review"_s,    u"Brainstorm"_s, u"Rewrite"_s, u"Compare"_s};
    const QHash<int, int> trashedDaysAgo{{3, 2}, {10, 2}, {17, 3}};
    QString sql = u"BEGIN;\n"_s;
    for (int c = 0; c < 6; ++c)
        sql += categoryRow(user, u"c%1"_s.arg(c), categoryNames[c], c, colors[c], icons[c]);
    for (int i = 0; i < 50; ++i) {
        const int c = i % 6;
        const QString title = u"%1 %2 notes %3"_s.arg(topics[i % 9], categoryNames[c].toLower()).arg(i);
        QString deleted;
        if (trashedDaysAgo.contains(i))
            deleted = QDateTime::currentDateTimeUtc()
                          .addDays(-trashedDaysAgo[i])
                          .toString(u"yyyy-MM-ddTHH:mm:ss.000Z"_s);
        sql += promptRow(
            user, u"p%1"_s.arg(i), title,
            u"You are a careful assistant. %1 for {{audience:text}} in short paragraphs."_s.arg(title),
            u"c%1"_s.arg(c), i, deleted);
    }
    return sql + u"COMMIT;\n"_s;
}

// The category ids of reorder mode's group rows, in their order.
QStringList groupIds(QObject* groups) {
    const QStringList ids = idsIn(groups, "categoryId");
    const QVariantList isGroup = column(groups, "isGroup");
    QStringList out;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (isGroup.value(i).toBool())
            out.append(ids[i]);
    return out;
}

} // namespace

class TestLibraryPages : public QObject {
    Q_OBJECT

    RunningApp app;
    std::unique_ptr<LibraryFile> file;
    QObject* home = nullptr;

    // The application started (when it is not running) with the home page settled and the
    // lists loaded, in view mode on the prompts tab.
    bool startHome() { return (home = settledHome(app)) != nullptr; }
    QQuickItem* promptList() const {
        QQuickItem* list = app.item(u"promptList"_s);
        if (!list)
            qFatal("no prompt list on screen");
        return list;
    }
    [[nodiscard]] QString order() const {
        return file->rows(u"SELECT id FROM prompt_categories_local ORDER BY sort_order"_s).join(u' ');
    }
    [[nodiscard]] QString deletedAt(const QString& id) const {
        return file->value(
            u"SELECT coalesce(deleted_at, 'live') FROM prompt_entries_local WHERE id = %1"_s.arg(
                sqlText(id)));
    }
    void clickTab(const QString& name, int tab) {
        QVERIFY(clickBarTab(app, name));
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), tab);
    }
    // Down puts the keyboard on the first card; Space is its long press.
    void keyboardLongPress() {
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Space);
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 1);
    }
    void escapeToViewMode() {
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 0);
    }
    // The filter chooser's entries by keyboard: all prompts, the 6 categories, the trash.
    void openTrashByChooser() {
        QQuickItem* chooser = app.item(u"filterChooser"_s);
        QVERIFY(chooser);
        tap(app, chooser);
        QObject* popup = chooser->property("popup").value<QObject*>();
        QTRY_VERIFY(popup->property("opened").toBool());
        app.key(Qt::Key_Down, Qt::NoModifier, 7);
        app.key(Qt::Key_Return);
        QTRY_VERIFY(homeValue(home, "nav.trashView").toBool());
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_COMPARE(promptList()->property("count").toInt(), 3);
    }

  private Q_SLOTS:
    void freshStartMakesTheLibraryFile() {
        // Past the welcome page: the first-run flag belongs to the process, and a second
        // start in this one would show the welcome page again.
        app.writePreferences({});
        QVERIFY(app.start());
        file = std::make_unique<LibraryFile>(app.databasePath());
        QVERIFY(app.waitForPage(u"homePage"_s));
        QTRY_COMPARE(file->value(u"PRAGMA user_version"_s), u"3"_s);
        QCOMPARE(
            file->rows(
                u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'prompt%' ORDER BY name"_s),
            (QStringList{u"prompt_categories"_s, u"prompt_categories_local"_s, u"prompt_entries"_s,
                         u"prompt_entries_local"_s}));
        app.stop();
        const QString device = deviceIdOf(app);
        QVERIFY(!device.isEmpty());
        QVERIFY(file->write(pagesSeedSql(device)));
        QCOMPARE(file->number(u"SELECT count(*) FROM prompt_entries_local"_s), 50);
    }

    void everyModeInBothThemesWritesNothing() {
        const QString before =
            file->rows(u"SELECT id, sort_order, coalesce(deleted_at, '') FROM prompt_entries_local "
                       "ORDER BY id"_s)
                .join(u',');
        QList<double> cardLightness;
        for (const QString& theme : {u"light"_s, u"dark"_s}) {
            app.writePreferences({{u"theme_mode"_s, theme}});
            QVERIFY(startHome());
            QTRY_COMPARE(promptList()->property("count").toInt(), 47);
            QQuickItem* card = app.item(u"promptCard"_s);
            QVERIFY(card);
            // The theme's colours reach the cards once the start's colour move has ended.
            const bool dark = theme == u"dark"_s;
            QTRY_VERIFY2((card->property("color").value<QColor>().lightnessF() < 0.5) == dark,
                         qPrintable(theme));
            cardLightness.append(card->property("color").value<QColor>().lightnessF());

            // Select mode by the keyboard; two more cards selected by Down and Space.
            keyboardLongPress();
            app.key(Qt::Key_Down);
            app.key(Qt::Key_Space);
            app.key(Qt::Key_Down);
            app.key(Qt::Key_Space);
            QTRY_COMPARE(homeValue(home, "selection.count").toInt(), 3);
            QCOMPARE(homeValue(home, "selection.ids").toStringList(),
                     idsIn(home->property("prompts").value<QObject*>(), "promptId").mid(0, 3));
            escapeToViewMode();
            QCOMPARE(homeValue(home, "selection.count").toInt(), 0);

            // The categories tab, its reorder mode (left by Escape) and its category dialog.
            clickTab(u"categoriesTab"_s, 1);
            QQuickItem* reorder = app.item(u"reorderCategoriesButton"_s);
            QVERIFY(reorder);
            tap(app, reorder);
            QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 2);
            QTRY_VERIFY(app.item(u"reorderList"_s));
            escapeToViewMode();
            QQuickItem* fab = app.item(u"mainFab"_s);
            QVERIFY(fab);
            tap(app, fab);
            QVERIFY2(app.waitForPage(u"categoryDialog"_s),
                     "the floating button of the categories tab opened no dialog");
            app.key(Qt::Key_Escape);
            QVERIFY(app.waitForPage(u"homePage"_s));

            // The trash, by the filter chooser.
            clickTab(u"promptsTab"_s, 0);
            openTrashByChooser();
            app.stop();
        }
        QVERIFY2(cardLightness[0] > cardLightness[1] + 0.4,
                 "the dark theme's cards look like the light theme's");
        QCOMPARE(
            file->rows(
                    u"SELECT id, sort_order, coalesce(deleted_at, '') FROM prompt_entries_local ORDER BY id"_s)
                .join(u','),
            before);
        app.writePreferences({{u"theme_mode"_s, u"light"_s}});
    }

    void aTypedLetterOpensTheSearch() {
        QVERIFY(startHome());
        app.type(u"w"_s);
        QTRY_VERIFY2(homeValue(home, "nav.searchOpen").toBool(), "typing a letter did not open the search");
        QCOMPARE(homeValue(home, "nav.searchText").toString(), u"w"_s);
        QTRY_COMPARE(app.focusName(), u"searchField"_s);
        app.key(Qt::Key_Escape);
        QTRY_VERIFY2(!homeValue(home, "nav.searchOpen").toBool(), "Escape did not close the search");
        QCOMPARE(promptList()->property("count").toInt(), 47);
    }

    void longPressesEnterSelectMode() {
        QVERIFY(startHome());
        // The keyboard's: Down, then Space, with the first card.
        keyboardLongPress();
        const QStringList shown = idsIn(home->property("prompts").value<QObject*>(), "promptId");
        QCOMPARE(homeValue(home, "selection.ids").toStringList(), QStringList{shown.first()});
        escapeToViewMode();
        // The pointer's, on the second card.
        QQuickItem* card = cardOf(app, shown.at(1));
        QVERIFY(card);
        QVERIFY2(longPress(app, headerOf(card), [this] { return homeValue(home, "nav.mode").toInt() == 1; }),
                 "a long press did not enter select mode");
        QCOMPARE(homeValue(home, "selection.ids").toStringList(), QStringList{shown.at(1)});
        escapeToViewMode();
    }

    void aDraggedCategoryIsWrittenOnlyWhenSaved() {
        QVERIFY(startHome());
        const QString before = order();
        QCOMPARE(before, u"c0 c1 c2 c3 c4 c5"_s);
        clickTab(u"categoriesTab"_s, 1);
        tap(app, app.item(u"reorderCategoriesButton"_s));
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 2);
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = app.item(u"reorderList"_s)));
        QObject* groups = homeValue(home, "reorder.groups").value<QObject*>();
        QTRY_COMPARE(groupIds(groups).mid(0, 3), (QStringList{u"c0"_s, u"c1"_s, u"c2"_s}));
        // The first category's handle, dragged below the third.
        QList<QQuickItem*> handles = itemsIn(list, u"groupDragHandle"_s);
        QVERIFY(!handles.isEmpty());
        std::sort(handles.begin(), handles.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        const QPoint from = middleOf(handles.first());
        dragInSteps(app, from, from + QPoint(0, 2 * 64), 16);
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 2);
        QTRY_COMPARE(groupIds(groups).mid(0, 3), (QStringList{u"c1"_s, u"c2"_s, u"c0"_s}));
        QCOMPARE(order(), before);
        tap(app, app.item(u"finishReorderButton"_s));
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 0);
        QVERIFY(waitUntil([&] { return order() != before; }));
        QCOMPARE(order(), u"c1 c2 c0 c3 c4 c5"_s);
        // The categories tab shows the saved order.
        QTRY_COMPARE(idsIn(home->property("categories").value<QObject*>(), "categoryId").join(u' '), order());
    }

    void aPromptCreatedInTheEditorIsStored() {
        QVERIFY(startHome());
        // Return on the first category row opens its prompts.
        if (homeValue(home, "nav.tab").toInt() != 1)
            clickTab(u"categoriesTab"_s, 1);
        const QString first = order().section(u' ', 0, 0);
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 0);
        QCOMPARE(homeValue(home, "nav.categoryFilterId").toString(), first);
        // The floating button opens the editor with that category; Control+S saves.
        QVERIFY(waitUntil([this] { return homeValue(home, "bars.bottomVisible").toBool(); }));
        tap(app, app.item(u"mainFab"_s));
        QVERIFY(app.waitForPage(u"promptEditPage"_s));
        QQuickItem* body = app.item(u"bodyField"_s);
        QVERIFY(body);
        tap(app, body);
        QTRY_VERIFY(app.focusItem() && (app.focusItem() == body || body->isAncestorOf(app.focusItem())));
        app.type(u"Created by the desktop test"_s);
        app.key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(waitUntil([&] {
            return !file->value(
                            u"SELECT id FROM prompt_entries_local WHERE prompt = 'Created by the desktop test'"_s)
                        .isEmpty();
        }));
        const QStringList created =
            file->value(u"SELECT id, category_id, coalesce(deleted_at, 'live') FROM "
                        "prompt_entries_local WHERE prompt = 'Created by the desktop test'"_s)
                .split(u'|');
        QCOMPARE(created.value(1), first);
        QCOMPARE(created.value(2), u"live"_s);
        QCOMPARE(file->number(u"SELECT count(*) FROM prompt_entries_local"_s), 51);
        QVERIFY2(app.waitForPage(u"homePage"_s), "the editor stayed after Control+S");
        QTRY_VERIFY(cardOf(app, created.value(0)));
        // Back to all prompts for the next steps.
        QMetaObject::invokeMethod(home, "clearPromptFilter");
        QTRY_COMPARE(homeValue(home, "nav.categoryFilterId").toString(), QString());
    }

    void trashRestoreAndDeleteForGood() {
        QVERIFY(startHome());
        const QString id = file->value(
            u"SELECT id FROM prompt_entries_local WHERE prompt = 'Created by the desktop test'"_s);
        QVERIFY(!id.isEmpty());
        // Found by the search, selected by a long press (select mode closes the search),
        // moved to the trash by select mode's delete button.
        const auto trashIt = [&] {
            app.type(u"desktop test"_s);
            QTRY_COMPARE(promptList()->property("count").toInt(), 1);
            QQuickItem* card = nullptr;
            QTRY_VERIFY((card = cardOf(app, id)));
            QVERIFY(
                longPress(app, headerOf(card), [this] { return homeValue(home, "nav.mode").toInt() == 1; }));
            QVERIFY(!homeValue(home, "nav.searchOpen").toBool());
            QCOMPARE(homeValue(home, "selection.ids").toStringList(), QStringList{id});
            tap(app, app.item(u"trashSelectedButton"_s));
            QVERIFY2(waitUntil([&] { return deletedAt(id) != u"live"_s; }), "not moved to the trash");
            QTRY_COMPARE(toastText(app), u"Moved to Trash"_s);
        };
        trashIt();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(file->number(u"SELECT count(*) FROM prompt_entries_local WHERE deleted_at IS NOT NULL"_s),
                 4);
        // The message's action opens the trash, where the prompt comes first; its restore
        // button brings it back.
        QQuickItem* action = toastAction(app);
        QVERIFY(action);
        tap(app, action);
        QTRY_VERIFY(homeValue(home, "nav.trashView").toBool());
        QTRY_COMPARE(idsIn(home->property("prompts").value<QObject*>(), "promptId").value(0), id);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardOf(app, id)));
        QQuickItem* restore = itemIn(card, u"restoreButton"_s);
        QVERIFY(restore);
        tap(app, restore);
        QVERIFY2(waitUntil([&] { return deletedAt(id) == u"live"_s; }),
                 qPrintable(u"not restored: "_s + deletedAt(id)));
        // The floating button closes the trash view, also while the "Restored" message shows.
        QTRY_VERIFY(!toastText(app).isEmpty());
        QQuickItem* fab = app.item(u"mainFab"_s);
        QVERIFY(fab && fab->property("closeMode").toBool());
        tap(app, fab);
        QTRY_VERIFY2(!homeValue(home, "nav.trashView").toBool(),
                     "the floating button did not close the trash view");

        // Trashed again; then deleted for good from the trash, after the question.
        trashIt();
        if (QTest::currentTestFailed())
            return;
        tap(app, toastAction(app));
        QTRY_VERIFY(homeValue(home, "nav.trashView").toBool());
        QTRY_VERIFY((card = cardOf(app, id)));
        tap(app, itemIn(card, u"deleteForeverButton"_s));
        QQuickItem* ok = app.waitForItem(u"confirmOk"_s);
        QVERIFY2(ok, "deleting for good did not ask");
        QTRY_VERIFY(ok->property("visible").toBool() && ok->isEnabled());
        tap(app, ok);
        QVERIFY2(waitUntil([&] {
                     return file
                         ->value(u"SELECT id FROM prompt_entries_local WHERE id = %1"_s.arg(sqlText(id)))
                         .isEmpty();
                 }),
                 "still stored after deleting it for good");
        QCOMPARE(file->value(u"SELECT count(*) || ' ' || count(deleted_at) FROM prompt_entries_local"_s),
                 u"50 3"_s);
        tap(app, app.item(u"mainFab"_s));
        QTRY_VERIFY(!homeValue(home, "nav.trashView").toBool());
    }

    void pullingTheListSignedOutOffersTheSignIn() {
        QVERIFY(startHome());
        QTRY_VERIFY(!homeValue(home, "nav.trashView").toBool());
        QQuickItem* list = promptList();
        QTRY_VERIFY(list->property("atYBeginning").toBool());
        QVERIFY(!homeValue(home, "bars.signedIn").toBool());
        // Pulled as a user pulls: on until the ring is full, then let go. How far a pointer
        // must travel before the list takes the drag depends on the events' timing, which
        // a loaded machine stretches.
        auto* pull = app.window().contentItem()->findChild<QQuickItem*>(u"pullToSync"_s);
        QVERIFY(pull);
        const qreal threshold = pull->property("threshold").toReal();
        const QPoint from = list->mapToScene(QPointF(list->width() / 2, 120)).toPoint();
        QVERIFY(nextFrame(app));
        QTest::mousePress(&app.window(), Qt::LeftButton, Qt::NoModifier, from);
        QPoint at = from;
        for (int step = 0; step < 60 && pull->property("distance").toReal() < threshold; ++step) {
            at += QPoint(0, 12);
            QTest::mouseMove(&app.window(), at, 16);
            QCoreApplication::processEvents();
        }
        QVERIFY2(
            pull->property("distance").toReal() >= threshold,
            qPrintable(u"the pull reached %1 of %2 after %3 px"_s.arg(pull->property("distance").toReal())
                           .arg(threshold)
                           .arg(at.y() - from.y())));
        QTest::mouseRelease(&app.window(), Qt::LeftButton, Qt::NoModifier, at, 16);
        QTRY_COMPARE(toastText(app), u"Sync is disabled"_s);
        QQuickItem* action = toastAction(app);
        QVERIFY(action);
        QCOMPARE(action->property("text").toString(), u"Sign in"_s);
        QVERIFY(!homeValue(home, "actions.syncing").toBool());
    }

    // A failed step leaves the page in whatever state it reached: the next one starts anew.
    void cleanup() {
        if (QTest::currentTestFailed())
            app.stop();
    }
    void cleanupTestCase() { app.stop(); }
};

QTEST_MAIN(TestLibraryPages)
#include "tst_librarypages.moc"
