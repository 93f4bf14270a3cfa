// SPDX-License-Identifier: MIT
#pragma once

#include "app/window/MapPlacement.h"
#include "engine/platform/WindowManager.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lw {

class PersistenceService;
class ScreenInfo;
class SettingsNotifier;
class TimerSource;

// Places the single window: docked at the left or right edge of the primary display at
// the stored width, shown and hidden by sliding it in from and out past that edge, and
// keeps the width the user gives it. Everything runs on the UI thread.
class WindowService : public QObject {
    Q_OBJECT

  public:
    static constexpr double kMinWidth = 360;
    static constexpr double kMaxWidth = 640;
    static constexpr double kDefaultWidth = 480;
    static constexpr int kSlideMs = 400;
    static constexpr int kSlideTickMs = 16;
    static constexpr int kWidthSaveDelayMs = 220;
    // How long after a show the window may take to stand where it was asked before the
    // window manager counts as one that places it elsewhere (a busy machine's window
    // manager answers late; one that ignores the request never does).
    static constexpr int kPlacementWaitMs = 2000;

    WindowService(WindowManager& window, const ScreenInfo& screens, PersistenceService& persistence,
                  TimerSource& timers, QObject* parent = nullptr);
    ~WindowService() override;

    // Slides read the side and the animation switch from the settings holder; until it is
    // given, slides fail (the window is docked from the stored side before that).
    void setSettings(SettingsNotifier* settings);

    [[nodiscard]] WindowManager& window() { return m_window; }

    // Docked rectangle for a side and a requested width (throws without a primary display).
    [[nodiscard]] QRectF dockedWindowRect(bool onRight, double width) const;
    // Docks the window at the stored side, at `width` or its current width; sends
    // nothing when it already sits there.
    QCoro::Task<void> applyWindowGeometry(std::optional<double> width = std::nullopt, bool animate = false);
    // Docks the window at the stored width ("window_width", default 480).
    QCoro::Task<void> applyInitialWindowGeometry();

    // Focuses a visible window, else slides it in.
    QCoro::Task<void> showWindow();
    QCoro::Task<void> hideWindow();
    QCoro::Task<void> toggleWindow();
    // Shows or hides the window, sliding when the setting allows it and the way out lies
    // off every display; a later slide supersedes a running one.
    QCoro::Task<void> slideWindow(bool show);

    // What the session learned about the window manager's placement.
    [[nodiscard]] const MapPlacement& placement() const { return m_placement; }

    // Set from the start of a slide until the latest slide has ended.
    [[nodiscard]] bool slideInProgress() const { return m_slideInProgress; }
    [[nodiscard]] quint64 slideGeneration() const { return m_slideGeneration; }

    // Reports of the window watcher; the width is saved 220 ms after the last of a burst.
    void recordWindowResize(const QSizeF& size);
    void recordWindowMove();
    void scheduleGeometryFlush();
    QCoro::Task<void> flushWindowGeometry();
    QCoro::Task<void> saveWindowGeometry(double width);

    // While the window shows, docks it anew at once when the displays change (another
    // primary display, a smaller one, a panel that reserves room): it never waits for the
    // next hide and show to leave a place that no longer is the docked one.
    QCoro::Task<void> followDisplays();

  private:
    [[nodiscard]] bool windowOnRightSetting() const;
    [[nodiscard]] bool slideAnimationSetting() const;
    void setSizeLimits(double height);
    QCoro::Task<void> runSlide(bool show, quint64 generation);
    void endSlide(quint64 generation);
    void followDisplaysDetached();
    // `docked` itself while the window keeps its width, else the dock at the width it has.
    [[nodiscard]] QRectF dockedAtWidthNow(const QRectF& docked, bool onRight) const;
    // `docked` at the corner a map asks for, so that the window stands at `docked`.
    [[nodiscard]] QRectF mapRect(const QRectF& docked) const;
    // After a show, while the slide `generation` is current: waits for the window to stand
    // at `docked` (on the side `onRight`, at the window's width then); where the window
    // manager put it elsewhere, maps it anew in place.
    QCoro::Task<void> checkPlacement(QRectF docked, bool onRight, quint64 generation);

    WindowManager& m_window;
    const ScreenInfo& m_screens;
    PersistenceService& m_persistence;
    TimerSource& m_timers;
    QPointer<SettingsNotifier> m_settings;

    quint64 m_slideGeneration = 0;
    bool m_slideInProgress = false;
    bool m_displaysChangedInSlide = false;
    MapPlacement m_placement;

    // The pending width save: a timer is current while its number is m_flushTimer.
    quint64 m_flushTimer = 0;
    bool m_flushScheduled = false;
    std::optional<QSizeF> m_pendingSize;
    bool m_sizeChanged = false;
};

} // namespace lw
