// SPDX-License-Identifier: MIT
// The first-run page's state: the slides, the button's next/finish steps, wheel steps and
// the card measures.
#include "app/qml/WelcomeController.h"
#include "i18n/locale/TranslationSettings.h"

#include <QSignalSpy>
#include <QTest>

using namespace lw;

namespace {

constexpr int kIgnored = WelcomeController::WheelIgnored;
constexpr int kSwallowed = WelcomeController::WheelSwallowed;

} // namespace

class TestWelcomeController : public QObject {
    Q_OBJECT

  private slots:
    // Two slides in this order with their English texts from the section tree (an unknown
    // key would show empty cards); the introduction above them is the tree's first slide.
    void slidesReadTheirEnglishTexts() {
        TranslationSettings translations;
        const auto english = translations.currentTranslations();
        WelcomeController welcome;
        const QVariantList slides = welcome.slides();
        QCOMPARE(welcome.count(), 2);
        QCOMPARE(slides.size(), 2);
        const QStringList titles{QStringLiteral("Build your personal prompt library"),
                                 QStringLiteral("Reuse your best prompt ideas")};
        const QStringList bodies{
            QStringLiteral("Save the prompts that work best for you and group them into categories, so every "
                           "useful prompt is easy to find and ready to use."),
            QStringLiteral("Turn repeated instructions into reusable templates with editable text and choice "
                           "fields, then run them again with one click.")};
        for (int i = 0; i < 2; ++i) {
            const QVariantMap slide = slides[i].toMap();
            QCOMPARE(slide.value(QStringLiteral("title")).toString(), titles[i]);
            QCOMPARE(slide.value(QStringLiteral("body")).toString(), bodies[i]);
            QVERIFY(slide.value(QStringLiteral("icon")).toInt() > 0);
        }
        QVERIFY(slides[0].toMap().value(QStringLiteral("icon")) !=
                slides[1].toMap().value(QStringLiteral("icon")));
        QCOMPARE(welcome.headline(), QStringLiteral("Make sense of your prompts with LanternWise"));
        QVERIFY(welcome.subtitle().startsWith(QStringLiteral("Grow a collection of proven prompts")));
    }

    // "Next" on every slide but the last, "Get started" on the last; both keys resolve.
    void buttonLabelFollowsTheSlide() {
        TranslationSettings translations;
        const auto english = translations.currentTranslations();
        WelcomeController welcome;
        QSignalSpy changed(&welcome, &WelcomeController::currentIndexChanged);
        QVERIFY(!welcome.onLastSlide());
        QCOMPARE(english->text(welcome.buttonLabelKey()), QStringLiteral("Next"));
        welcome.setCurrentIndex(1);
        QVERIFY(welcome.onLastSlide());
        QCOMPARE(english->text(welcome.buttonLabelKey()), QStringLiteral("Get started"));
        QCOMPARE(welcome.buttonLabel(), QStringLiteral("Get started"));
        QCOMPARE(changed.count(), 1);
    }

    // The page view may report any index while it settles; the state stays in range.
    void currentIndexStaysInRange_data() {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("expected");
        QTest::newRow("before the first") << -1 << 0;
        QTest::newRow("past the last") << 5 << 1;
        QTest::newRow("the last") << 1 << 1;
    }
    void currentIndexStaysInRange() {
        QFETCH(int, reported);
        QFETCH(int, expected);
        WelcomeController welcome;
        welcome.setCurrentIndex(reported);
        QCOMPARE(welcome.currentIndex(), expected);
    }

    // A change starts only to another valid slide and only while none runs; the slide
    // index itself moves when the page view reports the new page, not here.
    void slideChangeStarts_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("starts");
        QTest::newRow("first to second") << 0 << false << 1 << true;
        QTest::newRow("second back to first") << 1 << false << 0 << true;
        QTest::newRow("to the current slide") << 0 << false << 0 << false;
        QTest::newRow("below the first") << 0 << false << -1 << false;
        QTest::newRow("past the last") << 1 << false << 2 << false;
        QTest::newRow("while a change runs") << 0 << true << 1 << false;
    }
    void slideChangeStarts() {
        QFETCH(int, current);
        QFETCH(bool, running);
        QFETCH(int, target);
        QFETCH(bool, starts);
        WelcomeController welcome;
        welcome.setCurrentIndex(current);
        if (running)
            QVERIFY(welcome.beginSlideChange(current == 0 ? 1 : 0));
        QSignalSpy animating(&welcome, &WelcomeController::animatingChanged);
        QCOMPARE(welcome.beginSlideChange(target), starts);
        QCOMPARE(animating.count(), starts ? 1 : 0);
        QCOMPARE(welcome.animating(), starts || running);
        QCOMPARE(welcome.currentIndex(), current);
    }

    // Ending a change frees the next one; ending twice signals once.
    void endedChangeAllowsTheNext() {
        WelcomeController welcome;
        QVERIFY(welcome.beginSlideChange(1));
        QSignalSpy animating(&welcome, &WelcomeController::animatingChanged);
        welcome.endSlideChange();
        welcome.endSlideChange();
        QCOMPARE(animating.count(), 1);
        QVERIFY(!welcome.animating());
        welcome.setCurrentIndex(1);
        QVERIFY(welcome.beginSlideChange(0));
    }

    // A wheel step over the slides moves one slide; elsewhere it scrolls the page when
    // the page can scroll; steps during a change are swallowed; a step past either end
    // goes to the page. Deltas arrive with positive meaning "forward".
    void wheelStep_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("overSlides");
        QTest::addColumn<bool>("pageCanScroll");
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<int>("expected");
        QTest::newRow("over slides, forward") << 0 << true << true << false << 0.0 << 120.0 << 1;
        QTest::newRow("over slides, back") << 1 << true << true << false << 0.0 << -120.0 << 0;
        QTest::newRow("elsewhere, page scrolls") << 0 << false << true << false << 0.0 << 120.0 << kIgnored;
        QTest::newRow("elsewhere, page cannot scroll") << 0 << false << false << false << 0.0 << 120.0 << 1;
        QTest::newRow("past the last slide") << 1 << true << true << false << 0.0 << 120.0 << kIgnored;
        QTest::newRow("before the first slide") << 0 << true << true << false << 0.0 << -120.0 << kIgnored;
        QTest::newRow("during a change") << 0 << true << true << true << 0.0 << 120.0 << kSwallowed;
        QTest::newRow("during a change, past the end")
            << 1 << true << true << true << 0.0 << 120.0 << kSwallowed;
        QTest::newRow("during a change, elsewhere on a scrolling page")
            << 0 << false << true << true << 0.0 << 120.0 << kIgnored;
        QTest::newRow("horizontal swipe wins when larger")
            << 0 << true << true << false << 60.0 << -10.0 << 1;
        QTest::newRow("vertical wins a tie") << 1 << true << true << false << 30.0 << -30.0 << 0;
        QTest::newRow("no movement") << 0 << true << true << false << 0.0 << 0.0 << kIgnored;
    }
    void wheelStep() {
        QFETCH(int, current);
        QFETCH(bool, overSlides);
        QFETCH(bool, pageCanScroll);
        QFETCH(bool, running);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(int, expected);
        WelcomeController welcome;
        welcome.setCurrentIndex(current);
        welcome.setProperty("pointerOverSlides", overSlides);
        if (running)
            QVERIFY(welcome.beginSlideChange(current == 0 ? 1 : 0));
        QCOMPARE(welcome.wheelTarget(dx, dy, pageCanScroll), expected);
    }

    // The completion runs once at a time; after a failure or a dismissed sign-in the
    // button works again.
    void finishRunsOnceAtATime() {
        WelcomeController welcome;
        QSignalSpy finishing(&welcome, &WelcomeController::finishingChanged);
        QVERIFY(welcome.beginFinish());
        QVERIFY(!welcome.beginFinish());
        QVERIFY(welcome.finishing());
        welcome.endFinish();
        QVERIFY(!welcome.finishing());
        QVERIFY(welcome.beginFinish());
        QCOMPARE(finishing.count(), 3);
    }

    // Card = 0.88 of the body; pages are the card's share of the window, within 0..1,
    // and 0.88 before the window has a width.
    void cardAndViewport_data() {
        QTest::addColumn<double>("body");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("fraction");
        QTest::newRow("wide window") << 640.0 << 1000.0 << 563.2 << 0.5632;
        QTest::newRow("body fills the window") << 400.0 << 400.0 << 352.0 << 0.88;
        QTest::newRow("no window width yet") << 0.0 << 0.0 << 0.0 << 0.88;
    }
    void cardAndViewport() {
        QFETCH(double, body);
        QFETCH(double, window);
        QFETCH(double, card);
        QFETCH(double, fraction);
        WelcomeController welcome;
        const double cardWidth = welcome.cardWidth(body);
        QCOMPARE(cardWidth, card);
        QCOMPARE(welcome.viewportFraction(cardWidth, window), fraction);
    }

    void viewportFractionIsLimited() {
        WelcomeController welcome;
        QCOMPARE(welcome.viewportFraction(500, 400), 1.0);
        QCOMPARE(welcome.viewportFraction(-10, 400), 0.0);
    }

    // The card's text width leaves the outer 12 and inner 48; its height adds the fixed
    // 192 (paddings, icon tile, space under it, gap) to the texts and rounds up.
    void slideMeasures_data() {
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("textWidth");
        QTest::addColumn<double>("titleHeight");
        QTest::addColumn<double>("textHeight");
        QTest::addColumn<double>("height");
        QTest::newRow("wide card") << 563.2 << 503.2 << 31.0 << 57.0 << 280.0;
        QTest::newRow("fractional texts round up") << 352.0 << 292.0 << 62.4 << 76.2 << 331.0;
        QTest::newRow("card narrower than its paddings") << 40.0 << 0.0 << 0.0 << 0.0 << 192.0;
        QTest::newRow("card narrower than the outer padding") << 8.0 << 0.0 << 0.0 << 0.0 << 192.0;
    }
    void slideMeasures() {
        QFETCH(double, card);
        QFETCH(double, textWidth);
        QFETCH(double, titleHeight);
        QFETCH(double, textHeight);
        QFETCH(double, height);
        WelcomeController welcome;
        QCOMPARE(welcome.slideTextWidth(card), textWidth);
        QCOMPARE(welcome.slideHeight(titleHeight, textHeight), height);
    }
};

QTEST_GUILESS_MAIN(TestWelcomeController)
#include "tst_welcomecontroller.moc"
