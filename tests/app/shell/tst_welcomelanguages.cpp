// SPDX-License-Identifier: MIT
// The welcome page of a fresh profile in the whole application, in a language written left
// to right and in one written right to left, chosen before the start and on the page: it
// opens on the first slide with "Next", the button brings the second slide into the middle
// of the view (the marks follow) and then reads "Get started", which leads to the sample
// offer. The language picker stands at the start edge of the top bar either way, and a
// change of the direction of writing on the second slide keeps it.
#include "tests/support/RunningApp.h"

#include <QJsonObject>
#include <QQuickView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using lw::test::RunningApp;
using lw::test::waitUntil;

namespace {

// The view's current slide stands in its middle (the animation has ended there).
bool currentSlideCentred(QQuickItem* slides) {
    auto* card = slides->property("currentItem").value<QQuickItem*>();
    if (!card)
        return false;
    const QRectF view = slides->mapRectToScene(QRectF(0, 0, slides->width(), slides->height()));
    const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    return box.width() > 0 && std::abs(box.center().x() - view.center().x()) < 1;
}

// The welcome page's parts a test drives and reads.
struct WelcomeParts {
    QQuickItem* fab = nullptr;
    QQuickItem* slides = nullptr;
    QQuickItem* marks = nullptr;
};

// Starts a fresh profile (with `storedLocale` as the stored language, unless empty) on the
// welcome page; its parts, all null when the page did not show.
WelcomeParts startOnWelcome(RunningApp& app, const QString& storedLocale) {
    if (!storedLocale.isEmpty())
        app.writePreferences({{u"locale"_s, storedLocale}}, false);
    if (!app.start() || !app.waitForPage(u"welcomePage"_s))
        return {};
    WelcomeParts parts{app.waitForItem(u"fabButton"_s), app.item(u"welcomeSlides"_s),
                       app.item(u"slideMarks"_s)};
    return parts.fab && parts.slides && parts.marks ? parts : WelcomeParts{};
}

// Chooses a language in the page's language list; false when the list did not open.
bool chooseLanguage(RunningApp& app, const QString& tag) {
    app.click(app.waitForItem(u"languagePicker"_s));
    QQuickItem* entry = app.waitForItem(u"languageEntry_"_s + tag);
    if (!entry)
        return false;
    app.click(entry);
    return true;
}

} // namespace

class TestWelcomeLanguages : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void slidesWalkToTheSampleOffer_data() {
        QTest::addColumn<QString>("storedLocale");
        QTest::addColumn<QString>("chosenLocale");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("getStarted");
        QTest::newRow("English") << QString() << QString() << false << u"Next"_s << u"Get started"_s;
        QTest::newRow("German, chosen on the page")
            << QString() << u"de"_s << false << u"Weiter"_s << u"Los geht’s"_s;
        QTest::newRow("Arabic, stored before the start")
            << u"ar"_s << QString() << true << u"التالي"_s << u"ابدأ"_s;
        QTest::newRow("Arabic, chosen on the page")
            << QString() << u"ar"_s << true << u"التالي"_s << u"ابدأ"_s;
    }
    void slidesWalkToTheSampleOffer() {
        QFETCH(QString, storedLocale);
        QFETCH(QString, chosenLocale);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, next);
        QFETCH(QString, getStarted);

        RunningApp app;
        const auto [fab, slides, marks] = startOnWelcome(app, storedLocale);
        QVERIFY(fab);
        if (!chosenLocale.isEmpty())
            QVERIFY2(chooseLanguage(app, chosenLocale), "the language list did not open");
        QTRY_COMPARE(fab->property("text").toString(), next);
        QCOMPARE(fab->property("mirrored").toBool(), rightToLeft);

        // The first slide, in the middle of the view.
        QVERIFY2(waitUntil([&] { return currentSlideCentred(slides); }),
                 "no slide in the middle of the view");
        QCOMPARE(slides->property("currentIndex").toInt(), 0);
        QCOMPARE(marks->property("current").toInt(), 0);

        // The language picker at the bar's start edge (the close button is at its end).
        QQuickItem* picker = app.item(u"languagePicker"_s);
        QVERIFY(picker);
        const QRectF place = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
        const qreal startGap = rightToLeft ? app.window().width() - place.right() : place.left();
        QVERIFY2(startGap <= 24,
                 qPrintable(u"the language picker stands %1 px from the start edge"_s.arg(startGap)));

        // Next: the second slide moves into the middle, the marks follow, the button changes.
        app.click(fab);
        QTRY_COMPARE(slides->property("currentIndex").toInt(), 1);
        QVERIFY2(waitUntil([&] { return currentSlideCentred(slides); }),
                 "the second slide did not come into the middle of the view");
        QCOMPARE(marks->property("current").toInt(), 1);
        QTRY_COMPARE(fab->property("text").toString(), getStarted);

        // Get started: the page goes and the sample library is offered.
        app.click(fab);
        QVERIFY2(app.waitForPage(u"sampleLibraryPage"_s), qPrintable(app.visibleTexts().join(u" | "_s)));
        QVERIFY(!app.item(u"welcomePage"_s, false));
    }

    // A language change keeps the slide, also when it turns the direction of writing: on
    // the second slide, Arabic chosen and then English again.
    void aChangeOfDirectionKeepsTheSecondSlide() {
        RunningApp app;
        const auto [fab, slides, marks] = startOnWelcome(app, QString());
        QVERIFY(fab);
        QVERIFY(waitUntil([&] { return currentSlideCentred(slides); }));
        app.click(fab);
        QTRY_COMPARE(slides->property("currentIndex").toInt(), 1);
        QVERIFY(waitUntil([&] { return currentSlideCentred(slides); }));
        for (const auto& [tag, label] :
             {std::pair{u"ar"_s, u"ابدأ"_s}, std::pair{u"en"_s, u"Get started"_s}}) {
            QVERIFY2(chooseLanguage(app, tag), "the language list did not open");
            QTRY_COMPARE(fab->property("text").toString(), label);
            QTRY_COMPARE(fab->property("mirrored").toBool(), tag == u"ar"_s);
            QVERIFY2(waitUntil([&] { return currentSlideCentred(slides); }),
                     qPrintable(tag + u": no slide in the middle of the view"_s));
            QCOMPARE(slides->property("currentIndex").toInt(), 1);
            QCOMPARE(marks->property("current").toInt(), 1);
        }
    }

    // Dragged by the pointer, the slides move on to the next one, which lies to the right
    // of the first right to left.
    void dragsMoveToTheNextSlide_data() {
        QTest::addColumn<QString>("storedLocale");
        QTest::addColumn<QString>("getStarted");
        QTest::newRow("English") << QString() << u"Get started"_s;
        QTest::newRow("Arabic") << u"ar"_s << u"ابدأ"_s;
    }
    void dragsMoveToTheNextSlide() {
        QFETCH(QString, storedLocale);
        QFETCH(QString, getStarted);
        RunningApp app;
        const auto [fab, slides, marks] = startOnWelcome(app, storedLocale);
        QVERIFY(fab);
        QVERIFY(waitUntil([&] { return currentSlideCentred(slides); }));
        const bool rightToLeft = fab->property("mirrored").toBool();
        QCOMPARE(rightToLeft, !storedLocale.isEmpty());
        // Towards the next slide: leftwards left to right, rightwards right to left.
        const int step = rightToLeft ? 24 : -24;
        QPoint at = slides->mapToScene(QPointF(slides->width() / 2, slides->height() / 2)).toPoint();
        QTest::mousePress(&app.window(), Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < 12; ++i) {
            at.rx() += step;
            QTest::mouseMove(&app.window(), at, 16);
        }
        QTest::mouseRelease(&app.window(), Qt::LeftButton, Qt::NoModifier, at, 16);
        QTRY_COMPARE(slides->property("currentIndex").toInt(), 1);
        QVERIFY2(
            waitUntil([&] { return currentSlideCentred(slides) && !slides->property("moving").toBool(); }),
            "the second slide did not come to rest in the middle");
        QCOMPARE(slides->property("currentIndex").toInt(), 1);
        QCOMPARE(marks->property("current").toInt(), 1);
        QTRY_COMPARE(fab->property("text").toString(), getStarted);
    }
};

QTEST_MAIN(TestWelcomeLanguages)
#include "tst_welcomelanguages.moc"
