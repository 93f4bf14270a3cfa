// SPDX-License-Identifier: MIT
#include "app/qml/WelcomeController.h"

#include "engine/ServiceRegistry.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/WelcomeTexts.h"
#include "sync/backend/BackendAccess.h"
#include "sync/ui/AuthSheets.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

// Material Icons: collections_bookmark and auto_awesome.
constexpr int kSlideIcons[] = {0xE431, 0xE65F};

// Needs a current translation root to exist. The reference stays valid after the pointer returned
// here is gone, for the reason below.
const WelcomeTexts& texts() {
    // The settings keep every loaded root for the process.
    return TranslationSettings::instance().currentTranslations()->welcome();
}

} // namespace

WelcomeController::WelcomeController(QObject* parent) : QObject(parent) {
    TranslationSettings& translations = TranslationSettings::instance();
    // Both signals are funnelled into textsChanged, the notifier of slides, headline and subtitle;
    // without them QML would keep showing the old language.
    connect(&translations, &TranslationSettings::localeChanged, this, &WelcomeController::textsChanged);
    connect(&translations, &TranslationSettings::translationsChanged, this, &WelcomeController::textsChanged);
    // The label follows the slide; the slides themselves only the language.
    connect(this, &WelcomeController::textsChanged, this, &WelcomeController::buttonLabelChanged);
    connect(this, &WelcomeController::currentIndexChanged, this, &WelcomeController::buttonLabelChanged);
}

// The first slide of the tree is the introduction above the cards; the cards show the
// second and third.
QVariantList WelcomeController::slides() const {
    const WelcomeSlidesTexts& slides = texts().slides();
    // Must have as many entries as kSlideIcons: the loop runs over this array but indexes the
    // icons too, and count() is taken from the icons.
    const WelcomeSlideTexts* cards[] = {&slides.second(), &slides.third()};
    QVariantList list;
    for (int i = 0; i < int(std::size(cards)); ++i)
        list.append(QVariantMap{{QStringLiteral("icon"), kSlideIcons[i]},
                                {QStringLiteral("title"), cards[i]->title()},
                                {QStringLiteral("body"), cards[i]->body()}});
    return list;
}

QString WelcomeController::headline() const {
    return texts().slides().first().title();
}
QString WelcomeController::subtitle() const {
    return texts().slides().first().body();
}
QString WelcomeController::buttonLabel() const {
    return onLastSlide() ? texts().getStarted() : texts().next();
}

int WelcomeController::count() const {
    return int(std::size(kSlideIcons));
}

void WelcomeController::setCurrentIndex(int index) {
    // With two slides an index of 5 becomes 1 and -3 becomes 0. The comparison comes after the
    // clamp, so asking for 5 while on slide 1 emits nothing.
    index = std::clamp(index, 0, count() - 1);
    if (index == m_current)
        return;
    m_current = index;
    emit currentIndexChanged();
}

// Makes the same choice as buttonLabel() but does not depend on the language, so
// currentIndexChanged is enough to notify it.
QString WelcomeController::buttonLabelKey() const {
    return onLastSlide() ? QStringLiteral("welcomeGetStarted") : QStringLiteral("welcomeNext");
}

// Only raises the flag; the index moves through setCurrentIndex(). Each accepted change must be
// closed with endSlideChange(), or all later ones are refused. From slide 0, target 1 is accepted
// and target 2 is not.
bool WelcomeController::beginSlideChange(int target) {
    if (m_animating || target < 0 || target >= count() || target == m_current)
        return false;
    m_animating = true;
    emit animatingChanged();
    return true;
}

void WelcomeController::endSlideChange() {
    if (!m_animating)
        return;
    m_animating = false;
    emit animatingChanged();
}

int WelcomeController::wheelTarget(double deltaX, double deltaY, bool pageCanScroll) const {
    // Away from the slides a page that can scroll has precedence; on a page that cannot, the wheel
    // turns the slides from anywhere.
    if (!m_pointerOverSlides && pageCanScroll)
        return WheelIgnored;
    // The stronger axis decides, the vertical one on a tie: (-30, 10) gives -30 and so the
    // previous slide. Only the sign counts afterwards, so one call moves by one slide at most.
    const double delta = std::abs(deltaY) >= std::abs(deltaX) ? deltaY : deltaX;
    if (delta == 0)
        return WheelIgnored;
    const int target = m_current + (delta > 0 ? 1 : -1);
    const bool valid = target >= 0 && target < count();
    // Tested before the range, so during a change even a step past the ends is claimed and the
    // page does not scroll. Once at rest on slide 1, a positive delta gives 2, which is out of
    // range and ignored.
    if (m_animating)
        return WheelSwallowed;
    return valid ? target : WheelIgnored;
}

// The flag stays up until endFinish(), so a second press in the meantime returns false and starts
// no second completion.
bool WelcomeController::beginFinish() {
    if (m_finishing)
        return false;
    m_finishing = true;
    emit finishingChanged();
    return true;
}

void WelcomeController::endFinish() {
    if (!m_finishing)
        return;
    m_finishing = false;
    emit finishingChanged();
}

void WelcomeController::componentComplete() {
    // Looked up here and not in the constructor, because qmlEngine() finds an engine only once QML
    // has given the object its context.
    m_backend = ServiceRegistry::find<BackendAccess>(qmlEngine(this));
    m_sheets = ServiceRegistry::findFor<AuthSheets>(qmlEngine(this), QStringLiteral("The welcome page"),
                                                    QStringLiteral("the sign-in sheets"));
}

void WelcomeController::finishWithSignIn(double toastBottomMargin) {
    // The task can be dropped: a QCoro coroutine starts at once and runs on without its Task
    // object. The outcome shows as signInStepDone() or as finishing turning false.
    signInStep(toastBottomMargin);
}

QCoro::Task<> WelcomeController::signInStep(double toastBottomMargin) {
    // The page may be destroyed while the sheet is open, so this is tested after the wait, before
    // any member is touched.
    QPointer<WelcomeController> self(this);
    // Without backend settings nobody can sign in: the sheet would be a dead end.
    if (m_backend && m_backend->isBackendConfigured() && !m_backend->currentUser()) {
        std::optional<AuthSheetResult> result;
        if (m_sheets)
            result = co_await m_sheets->show(true, toastBottomMargin);
        if (!self)
            co_return;
        // An empty result, as when there are no sheets, also differs from Guest. The user is asked
        // for again because a completed sign-in counts whatever the sheet answered.
        if (result != AuthSheetResult::Guest && !m_backend->currentUser()) {
            endFinish();
            co_return;
        }
    }
    emit signInStepDone();
}

double WelcomeController::cardWidth(double bodyWidth) const {
    // A body of 400 gives a card of 352.
    return std::max(0.0, bodyWidth * kCardFraction);
}

double WelcomeController::viewportFraction(double cardWidth, double windowWidth) const {
    // A window not yet laid out has no width to divide by, so the nominal fraction stands in.
    // Otherwise a card of 352 in a window of 440 gives 0.8.
    if (windowWidth <= 0)
        return kCardFraction;
    return std::clamp(cardWidth / windowWidth, 0.0, 1.0);
}

double WelcomeController::slideHeight(double titleHeight, double textHeight) const {
    // The fixed parts add up to 192; a title of 28 and a text of 60.5 make 280.5, rounded up to
    // 281 so that the text is not cut.
    return std::ceil(48.0 + 44.0 + 56.0 + 32.0 + titleHeight + 12.0 + textHeight);
}

double WelcomeController::slideTextWidth(double cardWidth) const {
    // A card of 352 leaves 340 and then 292 for the text; a card of 60 or less leaves 0, never a
    // negative width.
    return std::max(0.0, std::max(0.0, cardWidth - 12.0) - 48.0);
}

} // namespace lw
