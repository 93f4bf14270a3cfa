// SPDX-License-Identifier: MIT
// The welcome page of a fresh profile in the whole application, driven by the keyboard
// alone: Tab goes from the language picker over the close button to the page's button,
// which then shows its focus ring; Return brings the second slide, whose button reads
// "Get started"; keypad Enter finishes the page and the home page shows,
// offering the sample library.
#include "tests/support/RunningApp.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using lw::test::RunningApp;
using lw::test::waitUntil;

class TestWelcomeKeys : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void keyboardAloneWalksThroughTheWelcomePage() {
        RunningApp app;
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"welcomePage"_s));
        QQuickItem* fab = app.waitForItem(u"fabButton"_s);
        QVERIFY(fab);
        QQuickItem* slides = app.item(u"welcomeSlides"_s);
        QVERIFY(slides);
        const QString firstLabel = fab->property("text").toString();

        app.key(Qt::Key_Tab, Qt::NoModifier, 2);
        QVERIFY2(!fab->property("visualFocus").toBool(), "the page's button had the focus after two Tabs");
        app.key(Qt::Key_Tab);
        QTRY_VERIFY2(fab->property("visualFocus").toBool(), qPrintable(u"focus on "_s + app.focusName()));

        app.key(Qt::Key_Return);
        QTRY_COMPARE(slides->property("currentIndex").toInt(), 1);
        QTRY_VERIFY(fab->property("text").toString() != firstLabel);
        QCOMPARE(fab->property("text").toString(), u"Get started"_s);
        QVERIFY2(!app.item(u"homePage"_s), "one Return walked past the second slide");

        app.key(Qt::Key_Enter, Qt::KeypadModifier);
        // The home page, which offers the sample library to a new library at once.
        QVERIFY2(app.waitForPage(u"sampleLibraryPage"_s),
                 "keypad Enter on \"Get started\" did not reach the home page and its sample offer");
        QVERIFY(app.item(u"homePage"_s, false));
    }

    // The welcome page shows at the first start only, also when that start ended on it.
    void aRestartAfterTheWelcomePageShowsTheHomePage() {
        RunningApp app;
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"welcomePage"_s));
        app.stop();
        QVERIFY(app.start());
        QVERIFY(app.waitForItem(u"homePage"_s, false));
        QVERIFY(waitUntil([&] { return app.currentPage() != nullptr; }));
        QVERIFY2(app.currentPage()->objectName() != u"welcomePage"_s, "the welcome page showed again");
    }
};

QTEST_MAIN(TestWelcomeKeys)
#include "tst_welcomekeys.moc"
