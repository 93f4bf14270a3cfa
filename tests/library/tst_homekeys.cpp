// SPDX-License-Identifier: MIT
// The home page of the whole application by the keyboard alone, after the welcome page and
// the sample library it offers (closed by Escape): Tab goes through the filter chooser,
// the pin button (the collapse and search buttons are off in an empty library), the empty
// list's link, the tabs, the account item and the floating button, each showing its focus
// ring; Return or Space presses what has the focus; a letter typed while a button has the
// focus still opens the search; the focus comes back to the link after the sample library
// it opened has closed; a new prompt's first category is named and saved by keys alone.
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

class TestHomeKeys : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void keyboardAloneDrivesTheHomePage() {
        RunningApp app;
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"welcomePage"_s));
        // The language picker, the close button, the page's button; Return, keypad Enter.
        app.key(Qt::Key_Tab, Qt::NoModifier, 3);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.item(u"welcomeSlides"_s)->property("currentIndex").toInt(), 1);
        app.key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY2(app.waitForPage(u"sampleLibraryPage"_s),
                 "the welcome page did not lead to the sample library");
        app.key(Qt::Key_Escape);
        QVERIFY2(app.waitForPage(u"homePage"_s), "Escape did not close the sample library");
        QObject* home = app.home();
        QVERIFY(home);
        QTRY_VERIFY(homeValue(home, "library.promptsLoaded").toBool());
        QCOMPARE(homeValue(home, "library.liveCount").toInt(), 0);

        // 1. Tab: the filter chooser, then the pin button, whose ring shows; Return pins the
        // window and a second Return unpins it.
        QQuickItem* chooser = app.item(u"filterChooser"_s);
        QQuickItem* pin = app.item(u"pinButton"_s);
        QVERIFY(chooser && pin);
        app.key(Qt::Key_Tab);
        QTRY_VERIFY2(chooser->property("visualFocus").toBool(), qPrintable(u"focus on "_s + app.focusName()));
        QVERIFY(ringShows(chooser));
        QVERIFY2(!ringShows(pin), "the pin button showed its ring before it had the focus");
        app.key(Qt::Key_Tab);
        QTRY_VERIFY2(pin->property("visualFocus").toBool(), qPrintable(u"focus on "_s + app.focusName()));
        QTRY_VERIFY2(ringShows(pin), "the focused pin button shows no ring");
        QVERIFY(!ringShows(chooser));
        app.key(Qt::Key_Return);
        QTRY_VERIFY2(app.preferences().value(u"keep_on_top"_s).toBool(),
                     "Return on the pin button did not pin the window");
        // The page hears of it when the settings publish, which may come after the write.
        QTRY_VERIFY(homeValue(home, "bars.keepOnTop").toBool());
        app.key(Qt::Key_Return);
        QTRY_VERIFY2(!app.preferences().value(u"keep_on_top"_s).toBool(),
                     "a second Return did not unpin the window");
        QTRY_VERIFY(!homeValue(home, "bars.keepOnTop").toBool());

        // 2. A letter typed on the focused button goes to the search, as on the page; one
        // Escape closes it again.
        app.type(u"x"_s);
        QTRY_VERIFY2(homeValue(home, "nav.searchOpen").toBool(),
                     "a letter typed on the pin button did not open the search");
        QCOMPARE(homeValue(home, "nav.searchText").toString(), u"x"_s);
        app.key(Qt::Key_Escape);
        QTRY_VERIFY2(!homeValue(home, "nav.searchOpen").toBool(), "Escape did not close the search");
        QVERIFY(app.window().isVisible());

        // 3. The empty list's link: its ring; Return opens the sample library, and after
        // Escape the focus is back on the link, so Return opens it again.
        QQuickItem* link = app.item(u"promptsEmptyText"_s);
        QVERIFY(link);
        app.key(Qt::Key_Tab, Qt::NoModifier, 3);
        QTRY_VERIFY2(link->hasActiveFocus(), qPrintable(u"focus on "_s + app.focusName()));
        QVERIFY2(itemIn(link, u"linkFocusRing"_s), "the focused link shows no ring");
        for (int round = 0; round < 2; ++round) {
            app.key(Qt::Key_Return);
            QVERIFY2(app.waitForPage(u"sampleLibraryPage"_s),
                     "Return on the link did not open the sample library");
            app.key(Qt::Key_Escape);
            QVERIFY2(app.waitForPage(u"homePage"_s), "Escape did not close the sample library");
            QTRY_VERIFY2(
                link->hasActiveFocus(),
                qPrintable(u"the focus did not come back to the link but went to "_s + app.focusName()));
        }

        // 4. The tabs: Prompts shows its ring; Return on Categories and Space on Settings
        // switch to them.
        QQuickItem* promptsTab = app.item(u"promptsTab"_s);
        QVERIFY(promptsTab);
        app.key(Qt::Key_Tab);
        QTRY_VERIFY2(promptsTab->property("visualFocus").toBool(),
                     qPrintable(u"focus on "_s + app.focusName()));
        QVERIFY2(ringShows(promptsTab), "the focused Prompts tab shows no ring");
        app.key(Qt::Key_Tab);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 1);
        app.key(Qt::Key_Tab);
        app.key(Qt::Key_Space);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 2);

        // 5. Back to the prompts tab by Shift+Tab twice and Return.
        app.key(Qt::Key_Backtab, Qt::ShiftModifier, 2);
        QTRY_COMPARE(app.focusName(), u"promptsTab"_s);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(homeValue(home, "nav.tab").toInt(), 0);

        // 6. From Prompts, Tab past Categories, Settings and the account item reaches the
        // floating button. Return starts a new prompt, which in a library without
        // categories first asks for one: the name typed into the dialog's focused field and
        // Return make it, and the editor opens for the prompt.
        app.key(Qt::Key_Tab, Qt::NoModifier, 4);
        QTRY_COMPARE(app.focusName(), u"mainFab"_s);
        QVERIFY(ringShows(app.item(u"mainFab"_s)));
        app.key(Qt::Key_Return);
        QVERIFY2(app.waitForPage(u"categoryDialog"_s),
                 "Return on the floating button did not start a new prompt");
        QTRY_COMPARE(app.focusName(), u"categoryNameField"_s);
        app.type(u"Keys"_s);
        app.key(Qt::Key_Return);
        QVERIFY2(app.waitForPage(u"promptEditPage"_s),
                 "Return in the category dialog did not lead to the editor");
        LibraryFile file(app.databasePath());
        QVERIFY(waitUntil([&] {
            return file.number(u"SELECT count(*) FROM prompt_categories_local WHERE name = 'Keys'"_s) == 1;
        }));
    }
};

QTEST_MAIN(TestHomeKeys)
#include "tst_homekeys.moc"
