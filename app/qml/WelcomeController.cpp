// SPDX-License-Identifier: MIT
#include "app/qml/WelcomeController.h"

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

struct Slide {
    // Material Icons: collections_bookmark and auto_awesome.
    int icon;
    const char* titleKey;
    const char* bodyKey;
};

constexpr Slide kSlides[] = {
    {0xE431, "welcomeLibraryTitle", "welcomeLibraryBody"},
    {0xE65F, "welcomeTemplatesTitle", "welcomeTemplatesBody"},
};

} // namespace

WelcomeController::WelcomeController(QObject* parent) : QObject(parent) {}

QVariantList WelcomeController::slides() const {
    QVariantList list;
    for (const Slide& s : kSlides)
        list.append(QVariantMap{{QStringLiteral("icon"), s.icon},
                                {QStringLiteral("titleKey"), QString::fromLatin1(s.titleKey)},
                                {QStringLiteral("bodyKey"), QString::fromLatin1(s.bodyKey)}});
    return list;
}

int WelcomeController::count() const { return int(std::size(kSlides)); }

void WelcomeController::setCurrentIndex(int index) {
    index = std::clamp(index, 0, count() - 1);
    if (index == m_current)
        return;
    m_current = index;
    emit currentIndexChanged();
}

QString WelcomeController::buttonLabelKey() const {
    return onLastSlide() ? QStringLiteral("welcomeGetStarted") : QStringLiteral("welcomeNext");
}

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
    if (!m_pointerOverSlides && pageCanScroll)
        return WheelIgnored;
    const double delta = std::abs(deltaY) >= std::abs(deltaX) ? deltaY : deltaX;
    if (delta == 0)
        return WheelIgnored;
    const int target = m_current + (delta > 0 ? 1 : -1);
    const bool valid = target >= 0 && target < count();
    if (m_animating)
        return WheelSwallowed;
    return valid ? target : WheelIgnored;
}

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

double WelcomeController::cardWidth(double bodyWidth) const { return std::max(0.0, bodyWidth * kCardFraction); }

double WelcomeController::viewportFraction(double cardWidth, double windowWidth) const {
    if (windowWidth <= 0)
        return kCardFraction;
    return std::clamp(cardWidth / windowWidth, 0.0, 1.0);
}

double WelcomeController::slideHeight(double titleHeight, double textHeight) const {
    return std::ceil(48.0 + 44.0 + 56.0 + 32.0 + titleHeight + 12.0 + textHeight);
}

double WelcomeController::slideTextWidth(double cardWidth) const {
    return std::max(0.0, std::max(0.0, cardWidth - 12.0) - 48.0);
}

} // namespace lw
