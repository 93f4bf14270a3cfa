// SPDX-License-Identifier: MIT
// The editor of a library with 5,000 categories, in the whole application: the page opens
// with its category picker closed and no row of it made; the picker opens as a list on the
// chosen category with rows for what it shows only; a row far down, reached by scrolling,
// and the next one, reached by the keyboard, become the prompt's category. (How long the
// page and the picker take to open is measured by bench_editor_categories.)
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

constexpr int kCategories = 5000;

QString manyCategoriesSql(const QString& user) {
    QString sql = u"BEGIN;\n"_s;
    for (int i = 0; i < kCategories; ++i)
        sql += categoryRow(user, u"c%1"_s.arg(i), u"Category %1"_s.arg(i, 4, 10, QChar(u'0')), i);
    sql += promptRow(user, u"p-one"_s, u"One"_s, u"Write about [Topic]."_s, u"c0"_s, 0);
    return sql + u"COMMIT;\n"_s;
}

} // namespace

class TestEditorCategories : public QObject {
    Q_OBJECT

    RunningApp app;

  private Q_SLOTS:
    void initTestCase() { QVERIFY(seedAfterFirstStart(app, manyCategoriesSql)); }

    void thePickerListsThousandsOfCategories() {
        QObject* home = settledHome(app);
        QVERIFY(home);
        QTRY_COMPARE(homeValue(home, "library.liveCategoryCount").toInt(), kCategories);
        QQuickItem* edit = nullptr;
        QTRY_VERIFY((edit = app.item(u"cardEditButton"_s)));
        tap(app, edit);
        QVERIFY(app.waitForPage(u"promptEditPage"_s));
        QQuickItem* page = app.currentPage();
        QObject* editor = page->property("controller").value<QObject*>();
        QVERIFY(editor);
        QCOMPARE(editor->property("selectedCategoryId").toString(), u"c0"_s);
        // Closed, the picker has made no row.
        QVERIFY(itemsIn(page, u"categoryMenuItem0"_s, false).isEmpty());

        QQuickItem* picker = itemIn(page, u"categoryPicker"_s);
        QVERIFY(picker);
        tap(app, picker);
        QQuickItem* list = app.waitForItem(u"categoryList"_s);
        QVERIFY2(list, "the category list did not open");
        QTRY_COMPARE(list->property("count").toInt(), kCategories);
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QTRY_VERIFY(app.item(u"categoryMenuItem0"_s));
        // Rows for what shows, not for every category.
        int rows = 0;
        for (int i = 0; i < kCategories; ++i)
            rows += app.item(u"categoryMenuItem%1"_s.arg(i), false) ? 1 : 0;
        QVERIFY2(rows < 100, qPrintable(u"%1 rows made"_s.arg(rows)));

        // Scrolled far down, a tap on a row chooses it and closes the list.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 4321), Q_ARG(int, 1 /* Center */));
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = app.item(u"categoryMenuItem4321"_s)));
        tap(app, row);
        QTRY_COMPARE(editor->property("selectedCategoryId").toString(), u"c4321"_s);
        QTRY_VERIFY(!app.item(u"categoryList"_s));

        // Opened again on that category: Down and Return choose the next one.
        tap(app, picker);
        QVERIFY((list = app.waitForItem(u"categoryList"_s)));
        QTRY_COMPARE(list->property("currentIndex").toInt(), 4321);
        QTRY_VERIFY(app.item(u"categoryMenuItem4321"_s));
        app.key(Qt::Key_Down);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 4322);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(editor->property("selectedCategoryId").toString(), u"c4322"_s);
        QTRY_VERIFY(!app.item(u"categoryList"_s));
        QCOMPARE(picker->property("selectedIndex").toInt(), 4322);
    }

    void cleanupTestCase() { app.stop(); }
};

QTEST_MAIN(TestEditorCategories)
#include "tst_editor_categories.moc"
