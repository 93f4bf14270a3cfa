// SPDX-License-Identifier: MIT
#include "app/window/WindowService.h"

#include "app/preferences/PersistenceService.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/window/TimerSource.h"
#include "app/window/WindowGeometry.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/ScreenInfo.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace lw {

namespace {

const Logger kWindowWatcher{QStringLiteral("WindowWatcher")};

bool sameRect(const QRectF& a, const QRectF& b) {
    return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() && a.bottom() == b.bottom();
}

} // namespace

WindowService::WindowService(WindowManager& window, const ScreenInfo& screens,
                             PersistenceService& persistence, TimerSource& timers, QObject* parent)
    : QObject(parent), m_window(window), m_screens(screens), m_persistence(persistence), m_timers(timers) {
    connect(&m_window, &WindowManager::displaysChanged, this, &WindowService::followDisplaysDetached);
}

void WindowService::followDisplaysDetached() {
    // Nobody awaits a display change: a failure ends here, logged.
    [](WindowService* service) -> QCoro::Task<void> {
        try {
            co_await service->followDisplays();
        } catch (const std::exception& e) {
            kWindowWatcher.warning(QStringLiteral("Failed to dock the window on the changed displays"),
                                   errorText(e));
        }
    }(this);
}

WindowService::~WindowService() = default;

void WindowService::setSettings(SettingsNotifier* settings) {
    m_settings = settings;
}

QRectF WindowService::dockedWindowRect(bool onRight, double width) const {
    return lw::dockedWindowRect(m_screens, m_window.devicePixelRatio(), onRight, width);
}

QRectF WindowService::dockedAtWidthNow(const QRectF& docked, bool onRight) const {
    const double width = m_window.bounds().width();
    return width == docked.width() ? docked : dockedWindowRect(onRight, width);
}

void WindowService::setSizeLimits(double height) {
    m_window.setMinimumSize(QSizeF(kMinWidth, height));
    m_window.setMaximumSize(QSizeF(kMaxWidth, height));
}

QRectF WindowService::mapRect(const QRectF& docked) const {
    return QRectF(m_placement.mapCorner(docked.topLeft()), docked.size());
}

QCoro::Task<void> WindowService::applyWindowGeometry(std::optional<double> width, bool animate) {
    const QRectF current = m_window.bounds();
    const QRectF docked = dockedWindowRect(m_persistence.readWindowSide(), width.value_or(current.width()));
    const QRectF asked = mapRect(docked);
    if (sameRect(asked, current))
        co_return;
    if (m_placement.mapsInPlace() && m_window.isVisible()) {
        // This window manager places the window only when it maps it: hidden and shown
        // anew at the width asked for, both as slides, so that the focus the hide takes
        // away does not hide the window for good.
        co_await slideWindow(false);
        m_window.setBounds(QRectF(current.topLeft(), docked.size()), false);
        co_await slideWindow(true);
        co_return;
    }
    setSizeLimits(docked.height());
    m_window.setBounds(asked, animate);
}

QCoro::Task<void> WindowService::applyInitialWindowGeometry() {
    co_await applyWindowGeometry(m_persistence.readWindowWidth().value_or(kDefaultWidth), false);
}

QCoro::Task<void> WindowService::showWindow() {
    if (m_window.isVisible()) {
        m_window.focus();
        co_return;
    }
    co_await slideWindow(true);
}

QCoro::Task<void> WindowService::hideWindow() {
    co_await slideWindow(false);
}

QCoro::Task<void> WindowService::toggleWindow() {
    if (m_window.isVisible())
        co_await hideWindow();
    else
        co_await showWindow();
}

bool WindowService::windowOnRightSetting() const {
    if (!m_settings)
        throw StateError(QStringLiteral("Window settings are not available before the root view"));
    return m_settings->state().windowOnRight;
}

bool WindowService::slideAnimationSetting() const {
    if (!m_settings)
        throw StateError(QStringLiteral("Window settings are not available before the root view"));
    return m_settings->state().slideAnimation;
}

QCoro::Task<void> WindowService::slideWindow(bool show) {
    // Every slide, plain or animated, takes a new generation: a running animated slide
    // stops at its next tick, and only the latest slide clears the in-progress flag, so
    // an older slide that ends cannot unblock focus-loss handling while a newer one moves.
    const quint64 generation = ++m_slideGeneration;
    m_slideInProgress = true;
    QPointer<WindowService> self(this);
    std::exception_ptr error;
    try {
        co_await runSlide(show, generation);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        endSlide(generation);
    if (error)
        std::rethrow_exception(error);
}

void WindowService::endSlide(quint64 generation) {
    if (generation != m_slideGeneration)
        return;
    m_slideInProgress = false;
    if (std::exchange(m_displaysChangedInSlide, false))
        followDisplaysDetached();
}

QCoro::Task<void> WindowService::runSlide(bool show, quint64 generation) {
    const bool onRight = windowOnRightSetting();
    const double width = m_window.bounds().width();
    QRectF docked = dockedWindowRect(onRight, width);
    QRectF outside = outsideWindowRect(docked, onRight);

    if (m_placement.mapsInPlace() || !(slideAnimationSetting() && isOffAllDisplays(m_screens, outside))) {
        if (!show) {
            m_window.hide();
            co_return;
        }
        const double ratio = m_window.devicePixelRatio();
        setSizeLimits(docked.height());
        m_window.setBounds(mapRect(docked), false);
        m_window.show();
        if (m_window.devicePixelRatio() != ratio) {
            docked = dockedWindowRect(onRight, width);
            m_window.setBounds(mapRect(docked), false);
        }
        m_window.focus();
        co_await checkPlacement(docked, onRight, generation);
        co_return;
    }

    QRectF start = show ? outside : docked;
    QRectF end = show ? docked : outside;
    if (show) {
        const double ratio = m_window.devicePixelRatio();
        setSizeLimits(start.height());
        m_window.setBounds(start, false);
        m_window.show();
        // Showing may move the window onto a display with another ratio: dock anew there.
        if (m_window.devicePixelRatio() != ratio) {
            docked = dockedWindowRect(onRight, width);
            outside = outsideWindowRect(docked, onRight);
            start = outside;
            end = docked;
            m_window.setBounds(start, false);
        }
    }

    QPointer<WindowService> self(this);
    const qint64 startedMs = m_timers.nowMs();
    for (;;) {
        co_await delayFor(m_timers, kSlideTickMs, this);
        if (!self || generation != m_slideGeneration)
            co_return;
        // The user may take the edge of a window that already looks docked and resize it
        // before the slide's last steps: those aim at the dock of the width it has now, or
        // they would put the window where the old width docked, its edge off the screen's.
        if (const QRectF now = dockedAtWidthNow(docked, onRight); now != docked) {
            docked = now;
            outside = outsideWindowRect(docked, onRight);
            start = show ? outside : docked;
            end = show ? docked : outside;
        }
        const qint64 elapsed = m_timers.nowMs() - startedMs;
        const double t = std::min(1.0, static_cast<double>(elapsed) / kSlideMs);
        const double f = show ? slideInEase(t) : slideOutEase(t);
        m_window.setPosition(QPointF(start.left() + (end.left() - start.left()) * f, docked.top()), false);
        if (t < 1)
            continue;
        if (!show) {
            m_window.hide();
            co_return;
        }
        m_window.focus();
        co_await checkPlacement(docked, onRight, generation);
        co_return;
    }
}

QCoro::Task<void> WindowService::checkPlacement(QRectF docked, bool onRight, quint64 generation) {
    if (!m_window.reportsPlacement())
        co_return;
    QPointer<WindowService> self(this);
    // The first miss maps the window in place; a miss of that map corrects the offset and
    // maps once more. Then the window stays where it landed.
    for (int maps = 0; maps < 2; ++maps) {
        const qint64 deadline = m_timers.nowMs() + kPlacementWaitMs;
        // A resize while the window manager's answer is awaited moves the dock with it.
        docked = dockedAtWidthNow(docked, onRight);
        std::optional<QPointF> placed = m_window.placedPosition();
        while (!(placed && MapPlacement::stands(*placed, docked.topLeft())) && m_timers.nowMs() < deadline) {
            co_await delayFor(m_timers, kSlideTickMs, this);
            if (!self || generation != m_slideGeneration)
                co_return;
            docked = dockedAtWidthNow(docked, onRight);
            placed = m_window.placedPosition();
        }
        const bool wasInPlace = m_placement.mapsInPlace();
        if (m_placement.afterShow(docked.topLeft(), placed) == MapPlacement::Verdict::Keep)
            co_return;
        const QString where = QStringLiteral("%1,%2 instead of %3,%4")
                                  .arg(placed->x())
                                  .arg(placed->y())
                                  .arg(docked.left())
                                  .arg(docked.top());
        if (!wasInPlace)
            kWindowWatcher.info(
                QStringLiteral("The window manager did not put the window where it was asked (%1): "
                               "it shows mapped at its docked place from now on, without the slide")
                    .arg(where));
        else
            kWindowWatcher.info(
                QStringLiteral("The window manager put the mapped window off its docked place (%1): "
                               "mapped anew, %2,%3 further")
                    .arg(where)
                    .arg(-(placed->x() - docked.left()))
                    .arg(-(placed->y() - docked.top())));
        m_window.hide();
        m_window.setOrdinaryWindow(true);
        m_window.setBounds(mapRect(docked), false);
        m_window.show();
        m_window.focus();
    }
}

void WindowService::recordWindowResize(const QSizeF& size) {
    m_pendingSize = size;
    m_sizeChanged = true;
    scheduleGeometryFlush();
}

void WindowService::recordWindowMove() {
    scheduleGeometryFlush();
}

void WindowService::scheduleGeometryFlush() {
    const quint64 timer = ++m_flushTimer;
    m_flushScheduled = true;
    m_timers.singleShot(kWidthSaveDelayMs, this, [this, timer] {
        if (!m_flushScheduled || timer != m_flushTimer)
            return;
        // Nobody awaits a timer: the write's failure ends here, logged.
        [](WindowService* service) -> QCoro::Task<void> {
            try {
                co_await service->flushWindowGeometry();
            } catch (const std::exception& e) {
                kWindowWatcher.warning(QStringLiteral("Failed to save window width"), errorText(e));
            }
        }(this);
    });
}

QCoro::Task<void> WindowService::flushWindowGeometry() {
    m_flushScheduled = false;
    ++m_flushTimer;
    const bool changed = std::exchange(m_sizeChanged, false);
    const std::optional<QSizeF> size = std::exchange(m_pendingSize, std::nullopt);
    if (changed && size)
        co_await saveWindowGeometry(size->width());
}

QCoro::Task<void> WindowService::saveWindowGeometry(double width) {
    co_await m_persistence.writeWindowWidth(width);
}

QCoro::Task<void> WindowService::followDisplays() {
    // A hidden window docks when it next shows; a slide aims at the place it knew when it
    // began, so the window docks anew once the slide is over.
    if (m_slideInProgress) {
        m_displaysChangedInSlide = true;
        co_return;
    }
    if (!m_window.isVisible() || !m_screens.primaryDisplay())
        co_return;
    const QRectF before = m_window.bounds();
    co_await applyWindowGeometry();
    if (!sameRect(before, m_window.bounds()))
        kWindowWatcher.info(QStringLiteral("Displays changed: the window docks anew"));
}

} // namespace lw
