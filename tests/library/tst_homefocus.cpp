// SPDX-License-Identifier: MIT
// Where the keys are on the home page after a mouse user opened and closed something:
// a click on the floating button or on the filter chooser leaves the keys with the page,
// so Down and Space then act on the cards; the bottom bar stays up when the keyboard picks
// the categories tab, and Tab never reaches a control the window does not show; the tip of
// the search's clear button, under the pointer that opened the search, covers no card.
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

QString homeFocusSeed(const QString& user) {
    // More of each than the window shows: the lists scroll.
    QString sql = u"BEGIN;\n"_s;
    for (int c = 0; c < 20; ++c)
        sql += categoryRow(user, u"c%1"_s.arg(c), u"Category %1"_s.arg(c), c);
    for (int i = 0; i < 30; ++i)
        sql += promptRow(user, u"p%1"_s.arg(i), u"Prompt %1"_s.arg(i), u"Text of prompt %1"_s.arg(i),
                         u"c%1"_s.arg(i % 20), i);
    return sql + u"COMMIT;\n"_s;
}

// Whether the window shows `item`: it and its parents visible, and no clipping parent
// (the bottom bar shrinks to nothing as it hides) cuts it away.
bool shownInWindow(QQuickItem* item) {
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return false;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->opacity() <= 0)
            return false;
        if (!parent->clip())
            continue;
        const QRectF cut = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
        if (!cut.intersects(box))
            return false;
    }
    return true;
}

} // namespace

class TestHomeFocus : public QObject {
    Q_OBJECT

    RunningApp app;
    QObject* home = nullptr;

    bool startHome() { return (home = settledHome(app)) != nullptr; }

  private Q_SLOTS:
    void initTestCase() {
        // Tool tips show on hover, as on a desktop with a mouse.
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
        QVERIFY(seedAfterFirstStart(app, homeFocusSeed));
    }
    void init() { QVERIFY(startHome()); }
    void cleanup() { app.stop(); }

    // What the mouse opened and closed again before the keyboard takes over.
    void keysStayWithThePageAfterAClick_data() {
        QTest::addColumn<QString>("opened");
        QTest::newRow("floating button, then Escape") << u"fab"_s;
        QTest::newRow("filter chooser, an entry chosen") << u"filter"_s;
    }
    void keysStayWithThePageAfterAClick() {
        QFETCH(QString, opened);
        QQuickItem* chooser = app.item(u"filterChooser"_s);
        QVERIFY(chooser);
        QObject* popup = chooser->property("popup").value<QObject*>();
        if (opened == u"fab"_s) {
            tap(app, app.item(u"mainFab"_s));
            QVERIFY(app.waitForPage(u"promptEditPage"_s));
            app.key(Qt::Key_Escape);
            QVERIFY(app.waitForPage(u"homePage"_s));
        } else {
            tap(app, chooser);
            QTRY_VERIFY(popup->property("opened").toBool());
            app.key(Qt::Key_Down);
            app.key(Qt::Key_Return);
            QTRY_VERIFY(!popup->property("visible").toBool());
            QTRY_VERIFY(homeValue(home, "query.filterPosition").toInt() > 0);
        }
        QVERIFY2(!QStringList({u"mainFab"_s, u"filterChooser"_s}).contains(app.focusName()),
                 qPrintable(u"the click left the keys on "_s + app.focusName()));

        // Down puts the keyboard on the first card, Space is its long press (select mode);
        // Down and Space again select the next card, and no page opens.
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Space);
        QTRY_COMPARE(homeValue(home, "nav.mode").toInt(), 1);
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Space);
        QTRY_COMPARE(homeValue(home, "selection.count").toInt(), 2);
        QVERIFY(app.waitForPage(u"homePage"_s));
        QVERIFY2(!popup->property("visible").toBool(), "Space opened the filter chooser");
    }

    // Categories by Tab and Return: the bar and the floating button stay up while the new
    // list comes to rest.
    void categoriesTabByKeyboardKeepsTheBar() {
        for (int i = 0; i < 40 && app.focusName() != u"categoriesTab"_s; ++i)
            app.key(Qt::Key_Tab);
        QCOMPARE(app.focusName(), u"categoriesTab"_s);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 1);
        QQuickItem* list = app.waitForItem(u"categoryList"_s);
        QVERIFY(list);
        bool hid = false;
        QVERIFY(listAtRest(list, [&] { hid = hid || !homeValue(home, "bars.bottomVisible").toBool(); }));
        QVERIFY2(!hid, "the bottom bar hid");
        QVERIFY2(shownInWindow(app.item(u"mainFab"_s, false)), "the floating button hid");
    }

    // The bar hidden by scrolling (Down through the cards): Tab never reaches its items
    // or the floating button.
    void tabSkipsTheHiddenBar() {
        app.key(Qt::Key_Down, Qt::NoModifier, 20);
        QTRY_VERIFY(homeValue(home, "bars.stripVisible").toBool());
        QQuickItem* bar = app.item(u"promptsTab"_s, false)->parentItem()->parentItem();
        QTRY_COMPARE(bar->height(), 0.0);
        QStringList stops;
        for (int i = 0; i < 30; ++i) {
            app.key(Qt::Key_Tab);
            stops.append(app.focusName());
            QVERIFY2(shownInWindow(app.focusItem()),
                     qPrintable(u"Tab reached the hidden "_s + app.focusName() + u" after "_s +
                                stops.join(u", "_s)));
        }
    }

    // The search's clear button comes under the pointer that opened the search: its tip
    // shows beside it, in the top bar, and leaves the first card's menu button free.
    void theClearButtonsTipLeavesTheFirstCardFree() {
        QQuickItem* search = app.item(u"searchButton"_s);
        QVERIFY(search);
        tap(app, search);
        QTRY_VERIFY(homeValue(home, "nav.searchOpen").toBool());
        QQuickItem* clear = app.waitForItem(u"searchClearButton"_s);
        QVERIFY(clear);
        // The bar lays its buttons out anew for the search: the pointer comes once the
        // button stands still (three frames in the same place).
        QPointF last(-1, -1);
        int same = 0;
        for (int frame = 0; frame < 600 && same < 3; ++frame) {
            QVERIFY(nextFrame(app));
            const QPointF at = clear->mapToScene(QPointF());
            same = at == last ? same + 1 : 0;
            last = at;
        }
        QTest::mouseMove(&app.window(), middleOf(clear, QPointF(1, 1)));
        QTRY_VERIFY(clear->property("hovered").toBool());
        auto* tip = clear->findChild<QObject*>(u"searchClearTip"_s);
        QVERIFY(tip);
        QTRY_VERIFY_WITH_TIMEOUT(tip->property("opened").toBool(), 5000);
        const QRectF tipBox =
            clear->mapRectToScene(QRectF(tip->property("x").toReal(), tip->property("y").toReal(),
                                         tip->property("width").toReal(), tip->property("height").toReal()));
        QQuickItem* menu = nullptr;
        for (QQuickItem* button : app.items(u"cardMenuButton"_s)) {
            if (!menu || button->mapToScene(QPointF()).y() < menu->mapToScene(QPointF()).y())
                menu = button;
        }
        QVERIFY(menu);
        const QRectF menuBox = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
        QVERIFY2(!tipBox.intersects(menuBox), "the tip covers the first card's menu button");
        const QRectF clearBox = clear->mapRectToScene(QRectF(0, 0, clear->width(), clear->height()));
        QVERIFY2(tipBox.top() >= clearBox.top() - 8 && tipBox.bottom() <= clearBox.bottom() + 8,
                 "the tip is not beside the button");
    }

  private:
    // The list at rest: the same offset in three frames in a row; `eachFrame` runs after
    // every frame until then.
    bool listAtRest(QQuickItem* list, const std::function<void()>& eachFrame) {
        double last = qQNaN();
        int same = 0;
        for (int frame = 0; frame < 600 && same < 3; ++frame) {
            if (!nextFrame(app))
                return false;
            eachFrame();
            const double y = list->property("contentY").toDouble();
            same = y == last ? same + 1 : 0;
            last = y;
        }
        return same >= 3;
    }
};

QTEST_MAIN(TestHomeFocus)
#include "tst_homefocus.moc"
