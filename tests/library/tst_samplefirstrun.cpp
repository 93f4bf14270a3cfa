// SPDX-License-Identifier: MIT
// The first run in the whole application: the welcome page, then the sample library it
// offers (after the welcome page has gone); the select-all toggle; Tab to the first tile,
// which Space and Return toggle; three categories picked and added by Tab and Return on
// "Add sample prompts", stored as linked copies without texts of their own and listed
// on the home page; a second start offers nothing.
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

// The sample library's tiles (the buttons, not their drawn cards) by catalogue index.
QList<QQuickItem*> tilesOf(QQuickItem* page, const QVariantList& categories) {
    QList<QQuickItem*> tiles(categories.size(), nullptr);
    for (QQuickItem* card : itemsIn(page, u"sampleCategoryTile"_s, false)) {
        QQuickItem* tile = card->parentItem();
        const QString id = tile->property("categoryId").toString();
        for (qsizetype i = 0; i < categories.size(); ++i)
            if (categories[i].toMap().value(u"id"_s).toString() == id)
                tiles[i] = tile;
    }
    return tiles;
}

// The item lies wholly inside the list's viewport.
bool inView(QQuickItem* item, QQuickItem* list) {
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    return view.contains(box);
}

} // namespace

class TestSampleFirstRun : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void firstRunOffersAndAddsTheSamples() {
        RunningApp app;
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"welcomePage"_s));
        QQuickItem* welcome = app.currentPage();
        QQuickItem* next = itemIn(welcome, u"fabButton"_s);
        QVERIFY(next);
        tap(app, next);
        QTRY_COMPARE(itemIn(welcome, u"welcomeSlides"_s)->property("currentIndex").toInt(), 1);
        tap(app, next);
        QVERIFY2(app.waitForPage(u"sampleLibraryPage"_s), qPrintable(app.visibleTexts().join(u" | "_s)));
        // Offered after the welcome page: it has gone, the home page is below.
        QQuickItem* stack = app.item(u"pageStack"_s, false);
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(!app.item(u"welcomePage"_s, false));

        QQuickItem* page = app.currentPage();
        QObject* samples = page->property("samples").value<QObject*>();
        QVERIFY(samples);
        const QVariantList categories = samples->property("categories").toList();
        const int total = samples->property("total").toInt();
        QVERIFY(total > 3);
        QCOMPARE(categories.size(), total);

        // The select-all toggle: some selected, then all, then none.
        QVERIFY(samples->property("selectedCount").toInt() > 0);
        QVERIFY(!samples->property("allSelected").toBool());
        QQuickItem* selectAll = itemIn(page, u"selectAllButton"_s);
        QVERIFY(selectAll);
        tap(app, selectAll);
        QTRY_VERIFY(samples->property("allSelected").toBool());
        tap(app, selectAll);
        QTRY_COMPARE(samples->property("selectedCount").toInt(), 0);

        const QList<QQuickItem*> tiles = tilesOf(page, categories);
        QVERIFY(!tiles.contains(nullptr));
        // A tile's name is its category's alone; the number of its prompts follows it as a
        // small figure, raised to the name's first line.
        {
            QQuickItem* name = itemIn(tiles.first(), u"sampleTileName"_s);
            QQuickItem* count = itemIn(tiles.first(), u"sampleTileCount"_s);
            QVERIFY(name && count);
            QCOMPARE(name->property("text").toString(),
                     categories.first().toMap().value(u"name"_s).toString());
            QCOMPARE(count->property("text").toString(), u"6"_s);
            const QFontMetricsF nameFont(name->property("font").value<QFont>());
            const QFontMetricsF countFont(count->property("font").value<QFont>());
            QVERIFY2(countFont.height() < nameFont.height(),
                     qPrintable(
                         u"figure %1 px high, name %2 px"_s.arg(countFont.height()).arg(nameFont.height())));
            const QRectF nameBox = name->mapRectToScene(QRectF(0, 0, name->width(), name->height()));
            const QRectF countBox = count->mapRectToScene(QRectF(0, 0, count->width(), count->height()));
            QVERIFY2(countBox.left() >= nameBox.left() + name->property("contentWidth").toReal() - 1,
                     "the figure does not follow the name");
            // Its baseline above the name's.
            QVERIFY2(countBox.top() + countFont.ascent() < nameBox.top() + nameFont.ascent() - 1,
                     "the figure is not raised");
        }
        // Names that fit stay on one line: the name's box is not cut to a hair less than
        // its text.
        for (QQuickItem* tile : tiles) {
            QQuickItem* name = itemIn(tile, u"sampleTileName"_s, false);
            QVERIFY(name);
            QVERIFY2(name->property("lineCount").toInt() == 1,
                     qPrintable(name->property("text").toString() + u" wraps"_s));
        }

        // Tab goes over the select-all toggle and the close button to the first tile, which
        // shows its ring; Space and Return toggle it.
        const QString firstId = categories.first().toMap().value(u"id"_s).toString();
        app.key(Qt::Key_Tab, Qt::NoModifier, 3);
        QTRY_VERIFY2(tiles.first()->property("visualFocus").toBool(),
                     qPrintable(u"focus on "_s + app.focusName()));
        QVERIFY(ringShows(tiles.first()));
        app.key(Qt::Key_Space);
        QTRY_COMPARE(samples->property("selectedIds").toStringList(), QStringList{firstId});
        app.key(Qt::Key_Return);
        QTRY_COMPARE(samples->property("selectedCount").toInt(), 0);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(samples->property("selectedIds").toStringList(), QStringList{firstId});

        // Two more tiles by pointer: three picked, in the order they were picked.
        QQuickItem* list = itemIn(page, u"sampleList"_s);
        QVERIFY(list);
        for (int i = 1; i <= 2; ++i) {
            QVERIFY2(inView(tiles[i], list), "the second and third tiles are not in sight");
            tap(app, tiles[i]);
        }
        const QStringList picked{firstId, categories[1].toMap().value(u"id"_s).toString(),
                                 categories[2].toMap().value(u"id"_s).toString()};
        QTRY_COMPARE(samples->property("selectedIds").toStringList(), picked);

        // Tab over the other tiles (the list follows them) to "Add sample prompts"; the
        // clicks left the keyboard on the first tile. Return presses it.
        for (int i = 1; i < total; ++i) {
            app.key(Qt::Key_Tab);
            QTRY_VERIFY2(tiles[i]->property("visualFocus").toBool(),
                         qPrintable(u"tile %1: focus on "_s.arg(i) + app.focusName()));
            QTRY_VERIFY2(inView(tiles[i], list),
                         qPrintable(u"tile %1 reached by Tab is not in sight"_s.arg(i)));
        }
        app.key(Qt::Key_Tab);
        QQuickItem* add = itemIn(itemIn(page, u"addSamplesButton"_s), u"fabButton"_s);
        QVERIFY(add);
        QTRY_VERIFY2(add->property("visualFocus").toBool(), qPrintable(u"focus on "_s + app.focusName()));
        app.key(Qt::Key_Return);
        QVERIFY(app.waitForPage(u"homePage"_s));

        // The file holds the three categories and their prompts, linked and without texts.
        LibraryFile file(app.databasePath());
        QVERIFY(waitUntil([&] { return file.number(u"SELECT count(*) FROM prompt_entries_local"_s) == 18; }));
        for (const QString& id : picked) {
            QCOMPARE(file.number(
                         u"SELECT count(*) FROM prompt_categories_local WHERE origin_id = %1 AND name = '' "
                         "AND deleted_at IS NULL"_s.arg(sqlText(id))),
                     1);
            QCOMPARE(
                file.number(u"SELECT count(*) FROM prompt_entries_local p JOIN prompt_categories_local c "
                            "ON c.id = p.category_id WHERE c.origin_id = %1 AND p.origin_id LIKE %2 "
                            "AND p.title = '' AND p.prompt = ''"_s.arg(sqlText(id), sqlText(id + u".%"_s))),
                6);
        }
        // The home page lists them.
        QObject* home = app.home();
        QVERIFY(home);
        QTRY_COMPARE(homeValue(home, "library.liveCount").toInt(), 18);
        QTRY_COMPARE(app.item(u"promptList"_s)->property("count").toInt(), 18);

        // A second start is no first run: the home page with the 18 prompts, and no page
        // over it once the start-up is through (the bottom bar first shows after the
        // start-up has had its turn to open the welcome page).
        app.stop();
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"homePage"_s));
        home = app.home();
        QTRY_COMPARE(app.item(u"promptList"_s)->property("count").toInt(), 18);
        QTRY_VERIFY(homeValue(home, "bars.bottomShown").toBool());
        QVERIFY(app.waitForPage(u"homePage"_s));
        QCOMPARE(app.item(u"pageStack"_s, false)->property("depth").toInt(), 1);
        QVERIFY(!app.item(u"welcomePage"_s, false));
        QVERIFY(!app.item(u"sampleLibraryPage"_s, false));
    }
};

QTEST_MAIN(TestSampleFirstRun)
#include "tst_samplefirstrun.moc"
