// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace lw {

// The Qt platform plug-in the application starts on, settled before the QGuiApplication
// is made. In a Wayland session Qt would take its Wayland plug-in, where a client cannot
// place its own window: the panel could not dock at the screen edge or slide, and neither
// the pointer watch of the edge trigger nor an X11 key grab would exist. So when XWayland
// answers, the application runs on X11 there too. A QT_QPA_PLATFORM the user set always
// wins.
class QtPlatformChoice {
  public:
    // What the choice reads from the environment.
    struct Session {
        // QT_QPA_PLATFORM, and whether it is set at all (set but empty still counts as
        // the user's own choice).
        QString qpaPlatform;
        bool qpaPlatformSet = false;
        QString sessionType;         // XDG_SESSION_TYPE
        QString waylandDisplay;      // WAYLAND_DISPLAY
        QString x11Display;          // DISPLAY
        bool inputMethodSet = false; // QT_IM_MODULE
    };
    // Whether an X server answers on the display name.
    using X11Probe = std::function<bool(const QString& display)>;
    // Whether the Wayland compositor announces a seat; nullopt when it cannot be asked.
    using SeatProbe = std::function<std::optional<bool>(const QString& waylandDisplay)>;

    [[nodiscard]] static QtPlatformChoice decide(const Session& session, const X11Probe& x11Answers,
                                                 const SeatProbe& seat = {});
    // decide() over this process's environment with a real connection attempt.
    [[nodiscard]] static QtPlatformChoice forThisProcess();

    // The plug-in this start asks for; empty leaves the choice to Qt.
    [[nodiscard]] const QByteArray& platform() const { return m_platform; }
    // Why, for the log.
    [[nodiscard]] const QString& reason() const { return m_reason; }
    [[nodiscard]] bool isWaylandSession() const { return m_waylandSession; }
    // Qt's Wayland input method is left out: it crashes on a compositor without a seat.
    [[nodiscard]] bool withoutInputMethod() const { return m_withoutInputMethod; }

    // Sets QT_QPA_PLATFORM for the QGuiApplication about to be made, and afterwards takes
    // it away again, so that programs the application starts (the browser, a file
    // manager) choose their own platform.
    void applyBeforeApplication() const;
    void restoreAfterApplication() const;

    // The choice and the platform Qt really runs on, once logging is set up.
    void log() const;

  private:
    [[nodiscard]] static QtPlatformChoice decidePlatform(const Session& session, const X11Probe& x11Answers);

    QByteArray m_platform;
    QString m_reason;
    bool m_waylandSession = false;
    bool m_withoutInputMethod = false;
};

} // namespace lw
