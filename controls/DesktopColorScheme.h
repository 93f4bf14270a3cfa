// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QDBusServiceWatcher;
class QDBusVariant;

namespace lw {

// Whether the desktop prefers dark colours, followed while the application runs. Where
// a desktop portal runs, its "color-scheme" of "org.freedesktop.appearance" decides and
// its SettingChanged signal tells of every switch: desktops announce their theme there
// whatever Qt platform theme the application has, and Qt 6.4's own palette follows
// neither a GTK nor a KDE theme switch. Without a portal, or where it states no
// preference, the platform theme's answer holds (its colour scheme where Qt has one,
// else whether its window colour is dark), followed through Qt's change events.
class DesktopColorScheme : public QObject {
    Q_OBJECT

  public:
    // The portal's values of "color-scheme".
    enum class Preference { None = 0, Dark = 1, Light = 2 };

    static constexpr std::chrono::milliseconds kReadTimeout{3000};

    // Follows the portal on `bus` (the session bus in the application, a private one in
    // tests) and the platform theme of the running QGuiApplication.
    explicit DesktopColorScheme(QDBusConnection bus, QObject* parent = nullptr);
    ~DesktopColorScheme() override;

    [[nodiscard]] bool dark() const;
    // What the portal said last; none while it has not answered or when it is gone.
    [[nodiscard]] std::optional<Preference> portalPreference() const { return m_portal; }

    // A "color-scheme" value as the portal hands it (an unsigned number, perhaps still in
    // its variants); none for anything else. Values above 2 are read as no preference, as
    // the portal's documentation asks of readers.
    [[nodiscard]] static std::optional<Preference> fromPortalValue(const QVariant& value);
    // The platform theme's answer on its own.
    [[nodiscard]] static bool platformPrefersDark();

  signals:
    void darkChanged(bool dark);
    // A read of the portal has ended, with an answer or without one.
    void portalRead();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    // The portal's SettingChanged signal (Qt D-Bus connects signals to public slots only).
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void readPortal();
    static QCoro::Task<void> readInto(QPointer<DesktopColorScheme> self, QDBusConnection bus, quint64 read);
    void takePortalAnswer(quint64 read, std::optional<Preference> preference);
    void setPortal(std::optional<Preference> preference);
    void update();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_portalWatcher = nullptr;
    std::optional<Preference> m_portal;
    bool m_platformDark = false;
    bool m_dark = false;
    // Each read of the portal gets a number; an answer counts only while no later read
    // started and no change signal came after it.
    quint64 m_reads = 0;
};

} // namespace lw
