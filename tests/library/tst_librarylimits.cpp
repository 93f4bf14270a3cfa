// SPDX-License-Identifier: MIT
// The library pages in the whole application with what real use brings: a 1 MB prompt
// reaches its card cut to what a card shows, also after the card has been collapsed and
// expanded; a category with a 10,000-character name keeps its row to two lines with its
// buttons inside the row; the keys reach the page after a confirmed category deletion;
// the search marks follow each keystroke ("t", "to", "tone"); a tab clicked while a toast
// shows changes the tab; the editor of a 10 MB prompt, opened from its card's menu,
// takes the keys and saves them; a button's tip goes when its click opens a popup or a
// page. (What the 1 MB prompt costs in memory is measured by
// bench_library_page.)
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

// Longer than any card shows: the expanded card's text is cut at 5,000 characters.
constexpr qsizetype kCutText = 5001;

QString megabyteText() {
    const QString sentence =
        u"The quarterly report covers revenue, costs and the outlook for the next year. "_s;
    QString text;
    for (int n = 1; text.size() < (1 << 20); ++n) {
        text += sentence;
        if (n % 8 == 0)
            text += u"\n\n"_s;
    }
    return text.left(1 << 20);
}

// Ten megabytes in paragraphs, as a pasted book would be.
QString tenMegabyteText() {
    return megabyteText().repeated(10);
}

// A category with a 10,000-character name first, holding the prompt "tone" and then the
// 1 MB prompt; 20 prompts in "Writing"; "Spare" without prompts.
QString limitsSeedSql(const QString& user) {
    QString longName;
    while (longName.size() < 10000)
        longName += u"Long name "_s;
    QString sql = u"BEGIN;\n"_s;
    sql += categoryRow(user, u"c0"_s, longName.left(10000), 0);
    sql += categoryRow(user, u"c1"_s, u"Writing"_s, 1);
    sql += categoryRow(user, u"c2"_s, u"Spare"_s, 2);
    sql += promptRow(user, u"p-tone"_s, u"tone"_s, u"Plain words."_s, u"c0"_s, 0);
    sql += promptRow(user, u"p-huge"_s, QString(), megabyteText(), u"c0"_s, 0.5);
    for (int i = 0; i < 20; ++i)
        sql += promptRow(user, u"p%1"_s.arg(i), u"Summarise notes %1"_s.arg(i),
                         u"Keep it short and friendly."_s, u"c1"_s, i + 1);
    sql += categoryRow(user, u"c3"_s, u"Books"_s, 3);
    sql += promptRow(user, u"p-book"_s, u"Book"_s, tenMegabyteText(), u"c3"_s, 0);
    return sql + u"COMMIT;\n"_s;
}

QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The row (CategoryRow) of a category on the categories tab.
QQuickItem* categoryRowOf(const RunningApp& app, const QString& id) {
    for (QQuickItem* frame : app.items(u"categoryRow"_s)) {
        if (frame->parentItem() && frame->parentItem()->property("categoryId").toString() == id)
            return frame;
    }
    return nullptr;
}

// The total width of the search marks behind a text item.
qreal markedWidth(QQuickItem* text) {
    qreal width = 0;
    for (QQuickItem* child : text->childItems()) {
        if (child->inherits("lw::SearchMarks")) {
            for (const QRectF& mark : child->property("marks").value<QList<QRectF>>())
                width += mark.width();
        }
    }
    return width;
}

// Whether the window's shared tool tip shows: its popup item lives in the window's overlay.
bool toolTipShown(QQuickItem* item) {
    if (!item || !item->isVisible())
        return false;
    if (item->parent() && item->parent()->inherits("QQuickToolTip"))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](QQuickItem* child) { return toolTipShown(child); });
}

} // namespace

class TestLibraryLimits : public QObject {
    Q_OBJECT

    RunningApp app;
    std::unique_ptr<LibraryFile> file;
    QObject* home = nullptr;

  private Q_SLOTS:
    void initTestCase() {
        // Hover as on a desktop with a mouse, whatever the platform plugin says.
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
        // A first start (past the welcome page) makes the file and the device id; the rows
        // follow.
        QVERIFY(seedAfterFirstStart(app, limitsSeedSql));
        file = std::make_unique<LibraryFile>(app.databasePath());
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"homePage"_s));
        home = app.home();
        QVERIFY(home);
        QTRY_VERIFY(homeValue(home, "library.promptsLoaded").toBool() &&
                    homeValue(home, "library.categoriesLoaded").toBool());
        QTRY_VERIFY(homeValue(home, "bars.bottomShown").toBool());
        // The bar's account switch is a switch at 24 px, its handle more than half of that
        // (it once was a grey speck of 10 px on a 7 px track).
        QQuickItem* handle = app.item(u"accountSwitchHandle"_s);
        QVERIFY(handle);
        QCOMPARE(app.item(u"accountSwitch"_s)->height(), 24.0);
        QVERIFY(handle->height() >= 14 &&
                handle->property("border").value<QObject*>()->property("width").toReal() >= 1);
    }

    void aMegabytePromptReachesItsCardCut() {
        QObject* prompts = home->property("prompts").value<QObject*>();
        QCOMPARE(idsIn(prompts, "promptId").mid(0, 2), (QStringList{u"p-tone"_s, u"p-huge"_s}));
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardOf(app, u"p-huge"_s)));
        const auto shownText = [&] {
            QQuickItem* text = itemIn(card, u"cardText"_s, false);
            return text ? text->property("text").toString() : QString();
        };
        const auto collapsed = [&] { return column(prompts, "collapsed").value(1).toBool(); };
        QVERIFY(!collapsed());
        QVERIFY(shownText().size() > 1000);
        QVERIFY2(shownText().size() <= kCutText,
                 qPrintable(u"the card shows %1 characters"_s.arg(shownText().size())));
        QVERIFY(column(prompts, "cardText").value(1).toString().size() <= kCutText);
        // Its header collapses and expands it, twice.
        for (int round = 0; round < 4; ++round) {
            const bool was = collapsed();
            tap(app, card, QPointF(card->width() / 3, 28));
            QTRY_COMPARE(collapsed(), !was);
            QVERIFY(shownText().size() <= kCutText);
        }
    }

    void aTenThousandCharacterNameKeepsItsRow() {
        QVERIFY(clickBarTab(app, u"categoriesTab"_s));
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 1);
        QQuickItem* longRow = nullptr;
        QQuickItem* nextRow = nullptr;
        QTRY_VERIFY((longRow = categoryRowOf(app, u"c0"_s)) && (nextRow = categoryRowOf(app, u"c1"_s)));
        QQuickItem* name = itemIn(longRow, u"categoryRowName"_s);
        QVERIFY(name);
        QTRY_VERIFY(name->property("lineCount").toInt() >= 1);
        QVERIFY2(name->property("lineCount").toInt() <= 2,
                 qPrintable(name->property("lineCount").toString()));
        QVERIFY2(name->property("truncated").toBool(), "the long name is not elided");
        const QRectF window(0, 0, app.window().width(), app.window().height());
        for (QQuickItem* row : {longRow, nextRow}) {
            QQuickItem* remove = itemIn(row, u"deleteCategoryButton"_s);
            QVERIFY(remove);
            const QRectF button = sceneRect(remove);
            QVERIFY2(sceneRect(row).contains(button), "a row's delete button is outside its row");
            QVERIFY2(window.contains(button), "a row's delete button is outside the window");
        }
        QVERIFY(sceneRect(itemIn(longRow, u"deleteCategoryButton"_s)).left() >= sceneRect(name).right());
        // The row after the long one begins where the long one ends.
        QVERIFY(sceneRect(nextRow).top() >= sceneRect(longRow).bottom());
    }

    void theKeysReachThePageAfterAConfirmedDeletion() {
        QQuickItem* spare = nullptr;
        QTRY_VERIFY((spare = categoryRowOf(app, u"c2"_s)));
        tap(app, itemIn(spare, u"deleteCategoryButton"_s));
        QQuickItem* ok = app.waitForItem(u"confirmOk"_s);
        QVERIFY2(ok, "deleting a category did not ask");
        QTRY_VERIFY(ok->isEnabled() && ok->property("visible").toBool());
        tap(app, ok);
        QVERIFY(waitUntil([&] {
            return file->value(u"SELECT id FROM prompt_categories_local WHERE id = 'c2'"_s).isEmpty();
        }));
        QTRY_VERIFY(!app.item(u"confirmOk"_s));
        // Down and Return open the first category's prompts.
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 0);
        QCOMPARE(homeValue(home, "nav.categoryFilterId").toString(), u"c0"_s);
    }

    void theSearchMarksFollowEachKeystroke() {
        QVERIFY(app.waitForPage(u"homePage"_s));
        app.type(u"t"_s);
        QTRY_VERIFY2(homeValue(home, "nav.searchOpen").toBool(), "typing a letter did not open the search");
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardOf(app, u"p-tone"_s)));
        QQuickItem* title = itemIn(card, u"cardTitle"_s);
        QVERIFY(title);
        QTRY_VERIFY(markedWidth(title) > 0);
        qreal last = markedWidth(title);
        for (const QString& more : {u"o"_s, u"ne"_s}) {
            app.type(more);
            QTRY_COMPARE(homeValue(home, "nav.searchText").toString().endsWith(more), true);
            QTRY_VERIFY2(markedWidth(title) > last,
                         qPrintable(u"the marks stayed at %1 px after \"%2\""_s.arg(last).arg(
                             homeValue(home, "nav.searchText").toString())));
            last = markedWidth(title);
        }
        app.key(Qt::Key_Escape);
        QTRY_VERIFY2(!homeValue(home, "nav.searchOpen").toBool(), "Escape did not close the search");
    }

    void aTabClickedDuringAToastChangesTheTab() {
        // "Moved to Trash" for the first card, moved through select mode.
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Space);
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 1);
        QQuickItem* trash = app.item(u"trashSelectedButton"_s);
        QVERIFY(trash);
        QTRY_VERIFY(trash->isEnabled() && trash->width() > 0);
        tap(app, trash);
        QTRY_VERIFY2(toastText(app) == u"Moved to Trash"_s,
                     qPrintable(app.visibleTexts().join(u" | "_s).left(300) + u" mode "_s +
                                homeValue(home, "nav.mode").toString() + u" selected "_s +
                                homeValue(home, "selection.ids").toStringList().join(u' ')));
        // The bar back in place below the toast.
        QQuickItem* tab = app.item(u"categoriesTab"_s);
        QVERIFY(tab);
        QTRY_VERIFY(homeValue(home, "bars.bottomVisible").toBool() && barSettled(app, tab));
        QVERIFY(!toastText(app).isEmpty());
        QVERIFY2(!sceneRect(app.item(u"toast"_s)).intersects(sceneRect(tab)), "the toast covers the tabs");
        tap(app, tab);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 1);
    }

    // The editor of a 10 MB prompt, opened from its card's menu, takes the keys as any
    // other: Control+End goes to its end and shows it, a typed letter lands there, Escape
    // asks, Control+S saves it and the home page comes back as it was left.
    void aTenMegabytePromptIsEditedAndSaved() {
        QVERIFY(app.waitForPage(u"homePage"_s));
        QMetaObject::invokeMethod(home, "onCategoryRowTap", Q_ARG(QString, u"c3"_s));
        QTRY_COMPARE(homeValue(home, "nav.categoryFilterId").toString(), u"c3"_s);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardOf(app, u"p-book"_s)));
        tap(app, itemIn(card, u"cardMenuButton"_s));
        QQuickItem* edit = app.waitForItem(u"menuEdit"_s);
        QVERIFY(edit);
        tap(app, edit);
        QVERIFY(app.waitForPage(u"promptEditPage"_s));
        QQuickItem* body = app.item(u"bodyField"_s);
        QQuickItem* scroller = app.item(u"bodyScroller"_s);
        QVERIFY(body && scroller);
        tap(app, body, QPointF(body->width() / 2, 120));
        QTRY_VERIFY(app.focusItem() && (app.focusItem() == body || body->isAncestorOf(app.focusItem())));
        const qsizetype size = tenMegabyteText().size();
        app.key(Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(body->property("cursorPosition").toLongLong(), size);
        QTRY_VERIFY2(scroller->property("contentY").toReal() + scroller->height() >=
                         scroller->property("contentHeight").toReal() - 1,
                     "the view stayed away from the caret");
        app.type(u"z"_s);
        QTRY_COMPARE(body->property("length").toLongLong(), size + 1);
        // Escape asks first; its Cancel leaves the edit as it was.
        app.key(Qt::Key_Escape);
        QVERIFY2(app.waitForItem(u"confirmOk"_s), "Escape with an edit did not ask");
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!app.item(u"confirmOk"_s));
        QVERIFY(app.item(u"promptEditPage"_s));
        QCOMPARE(body->property("length").toLongLong(), size + 1);
        app.key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(waitUntil([&] {
            return file->value(
                       u"SELECT substr(prompt, -6) FROM prompt_entries_local WHERE id = 'p-book'"_s) ==
                   u"coverz"_s;
        }));
        QCOMPARE(file->number(u"SELECT length(prompt) FROM prompt_entries_local WHERE id = 'p-book'"_s),
                 size + 1);
        QVERIFY2(app.waitForPage(u"homePage"_s), "the editor stayed after Control+S");
        QVERIFY(!homeValue(home, "nav.trashView").toBool());
        QCOMPARE(homeValue(home, "nav.categoryFilterId").toString(), u"c3"_s);
        QMetaObject::invokeMethod(home, "clearPromptFilter");
        QTRY_COMPARE(homeValue(home, "nav.categoryFilterId").toString(), QString());
    }

    // A button's tip goes with the click that opens a popup or a page: it stayed up over
    // the card's menu ("Menu") and over the editor ("Edit").
    void aToolTipGoesWhenItsClickOpensAPopupOrAPage_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opened");
        QTest::newRow("menu") << u"cardMenuButton"_s << u"menuEdit"_s;
        QTest::newRow("editor") << u"cardEditButton"_s << u"promptEditPage"_s;
    }
    void aToolTipGoesWhenItsClickOpensAPopupOrAPage() {
        QFETCH(QString, button);
        QFETCH(QString, opened);
        QVERIFY(app.waitForPage(u"homePage"_s));
        QMetaObject::invokeMethod(home, "onCategoryRowTap", Q_ARG(QString, u"c1"_s));
        QTRY_COMPARE(homeValue(home, "nav.categoryFilterId").toString(), u"c1"_s);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardOf(app, u"p0"_s)));
        QQuickItem* control = itemIn(card, button);
        QVERIFY(control);
        QVERIFY(nextFrame(app));
        const QPoint at = middleOf(control);
        QTest::mouseMove(&app.window(), at - QPoint(2, 0));
        QTest::mouseMove(&app.window(), at);
        QTRY_VERIFY2(toolTipShown(app.window().contentItem()), "no tip over the button");
        QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(app.waitForItem(opened));
        QTRY_VERIFY2(!toolTipShown(app.window().contentItem()), "the tip stayed up");
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitForPage(u"homePage"_s));
        QTRY_VERIFY(!app.item(u"menuEdit"_s));
        // Away from the button, for the next case.
        QTest::mouseMove(&app.window(), QPoint(2, app.window().height() / 2));
        QMetaObject::invokeMethod(home, "clearPromptFilter");
        QTRY_COMPARE(homeValue(home, "nav.categoryFilterId").toString(), QString());
    }

    void cleanupTestCase() { app.stop(); }
};

QTEST_MAIN(TestLibraryLimits)
#include "tst_librarylimits.moc"
