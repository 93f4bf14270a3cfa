// SPDX-License-Identifier: MIT
// A prompt whose category is gone (an import, a download from another device), in the whole
// application: its card is listed with the "Uncategorized" badge; the editor opens it with
// that name on its picker and saves a typed edit without moving it; a category picked in the
// picker then becomes its category.
#include "tests/library/LibraryApp.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

QString orphanLibrarySql(const QString& user) {
    return u"BEGIN;\n"_s + categoryRow(user, u"c-work"_s, u"Work"_s, 0) +
           categoryRow(user, u"c-home"_s, u"Home"_s, 1) +
           promptRow(user, u"p-live"_s, u"Live"_s, u"In Work."_s, u"c-work"_s, 0) +
           promptRow(user, u"p-orphan"_s, u"Orphan"_s, u"From elsewhere."_s, u"c-gone"_s, 1) + u"COMMIT;\n"_s;
}

} // namespace

class TestEditorOrphan : public QObject {
    Q_OBJECT

    RunningApp app;

    QString stored(const QString& column) {
        return LibraryFile(app.databasePath())
            .value(u"SELECT %1 FROM prompt_entries_local WHERE id = 'p-orphan'"_s.arg(column));
    }

    // The orphan's card, its editor opened from the card's edit button; null when one fails.
    QObject* openOrphanEditor() {
        QQuickItem* card = nullptr;
        if (!waitUntil([&] { return (card = cardOf(app, u"p-orphan"_s)) != nullptr; }))
            return nullptr;
        QQuickItem* edit = itemIn(card, u"cardEditButton"_s);
        if (!edit)
            return nullptr;
        tap(app, edit);
        if (!app.waitForPage(u"promptEditPage"_s))
            return nullptr;
        return app.currentPage()->property("controller").value<QObject*>();
    }

  private Q_SLOTS:
    void initTestCase() { QVERIFY(seedAfterFirstStart(app, orphanLibrarySql)); }

    void anOrphanIsListedEditedAndMoved() {
        QObject* home = settledHome(app);
        QVERIFY(home);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardOf(app, u"p-orphan"_s)));
        QQuickItem* badge = itemIn(card, u"categoryBadge"_s);
        QVERIFY(badge);
        QCOMPARE(badge->property("tip").toString(), u"Uncategorized"_s);

        // Opened, it keeps its category id: no category is chosen in the picker, which is
        // named "Uncategorized", and Save is allowed; nothing moves it once the page is up.
        QObject* editor = openOrphanEditor();
        QVERIFY(editor);
        QQuickItem* page = app.currentPage();
        QCOMPARE(editor->property("selectedCategoryId").toString(), u"c-gone"_s);
        QCOMPARE(editor->property("selectedCategoryIndex").toInt(), -1);
        QVERIFY(nextFrame(app));
        QCOMPARE(editor->property("selectedCategoryId").toString(), u"c-gone"_s);
        QQuickItem* picker = itemIn(page, u"categoryPicker"_s);
        QVERIFY(picker);
        QCOMPARE(picker->property("selectedIndex").toInt(), -1);
        QCOMPARE(editor->property("selectedCategory").toMap().value(u"name"_s).toString(),
                 u"Uncategorized"_s);
        QVERIFY(editor->property("canSave").toBool());
        QQuickItem* save = itemIn(page, u"saveButton"_s);
        QVERIFY(save);
        QVERIFY(save->isEnabled());

        // A typed edit lands in the body and is saved under the same category id.
        QQuickItem* body = itemIn(page, u"bodyField"_s);
        QVERIFY(body);
        tap(app, body);
        QTRY_VERIFY(app.focusItem() && (app.focusItem() == body || body->isAncestorOf(app.focusItem())));
        app.type(u"typed"_s);
        QTRY_VERIFY(editor->property("content").toString().contains(u"typed"_s));
        tap(app, save);
        QVERIFY2(app.waitForPage(u"homePage"_s), "the editor stayed after Save");
        QTRY_VERIFY(stored(u"prompt"_s).contains(u"typed"_s));
        QCOMPARE(stored(u"category_id"_s), u"c-gone"_s);
        QTRY_VERIFY((card = cardOf(app, u"p-orphan"_s)));
        QCOMPARE(itemIn(card, u"categoryBadge"_s)->property("tip").toString(), u"Uncategorized"_s);

        // Opened again, a category picked in the picker becomes its category.
        QVERIFY((editor = openOrphanEditor()));
        page = app.currentPage();
        QVERIFY((picker = itemIn(page, u"categoryPicker"_s)));
        tap(app, picker);
        QVERIFY(app.waitForItem(u"categoryList"_s));
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = app.item(u"categoryMenuItem1"_s)));
        tap(app, row);
        QTRY_COMPARE(editor->property("selectedCategoryId").toString(), u"c-home"_s);
        QTRY_VERIFY(!app.item(u"categoryList"_s));
        QCOMPARE(editor->property("selectedCategory").toMap().value(u"name"_s).toString(), u"Home"_s);
        tap(app, itemIn(page, u"saveButton"_s));
        QVERIFY2(app.waitForPage(u"homePage"_s), "the editor stayed after Save");
        QTRY_COMPARE(stored(u"category_id"_s), u"c-home"_s);
        QTRY_VERIFY((card = cardOf(app, u"p-orphan"_s)));
        QTRY_COMPARE(itemIn(card, u"categoryBadge"_s)->property("tip").toString(), u"Home"_s);
    }

    void cleanupTestCase() { app.stop(); }
};

QTEST_MAIN(TestEditorOrphan)
#include "tst_editor_orphan.moc"
