// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace lw {

// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts on
// org.freedesktop.portal.Desktop): the compositor itself watches the keys, so they work
// whichever application has the focus, also in a Wayland session. The application
// creates a session, binds its shortcuts to it (each with a description and the trigger
// it would like; the desktop decides the real one and the user may change it in the
// desktop's settings), hears Activated and Deactivated for them and ShortcutsChanged
// after a rebinding, and closes the session to release them. Every call answers through
// a Request object's Response signal; a refusal, a cancel or a missing portal throws an
// AppError.
class GlobalShortcutsPortal final : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kResponseTimeout{60000};

    struct Shortcut {
        QString id;
        QString description;
        // In the shortcut format of the portal ("LOGO+SHIFT+p"); empty lets the desktop choose.
        QString preferredTrigger;
        // As the desktop describes the trigger it bound ("Shift+Super+P"); from answers only.
        QString triggerDescription;
    };

    explicit GlobalShortcutsPortal(QDBusConnection bus, QObject* parent = nullptr);
    // Closes an open session and waits for the desktop to take it back.
    ~GlobalShortcutsPortal() override;

    // Whether the bus has a desktop portal that offers global shortcuts; never throws.
    QCoro::Task<bool> isOffered();
    // Opens a new session (an open one is closed first).
    QCoro::Task<void> createSession();
    // Binds the shortcuts to the open session; the desktop's answer with the triggers
    // it bound. The desktop may ask the user first.
    QCoro::Task<QList<Shortcut>> bindShortcuts(QList<Shortcut> shortcuts);
    enum class CloseWait { Send, Block };
    // Releases every shortcut of the session. Block waits (a second at most) for the
    // desktop's reply, for the end of the process, when a message only queued could be lost.
    void closeSession(CloseWait wait = CloseWait::Send);
    [[nodiscard]] bool hasSession() const { return !m_session.isEmpty(); }

  Q_SIGNALS:
    void activated(const QString& shortcutId);
    void deactivated(const QString& shortcutId);
    void shortcutsChanged(const QList<lw::GlobalShortcutsPortal::Shortcut>& shortcuts);

  private Q_SLOTS:
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);

  private:
    // Calls `method` with `arguments` (the options map last, which gets the request's
    // handle token) and waits for the Response; its results, or throws.
    QCoro::Task<QVariantMap> request(QString method, QVariantList arguments);
    [[nodiscard]] bool isOurSession(const QDBusMessage& message) const;
    // Connects the portal's Response of the request at `path` to `pending`'s onResponse.
    void listenForResponse(const QString& path, QObject* pending);

    QDBusConnection m_bus;
    QString m_session;
    quint32 m_nextToken = 0;
};

} // namespace lw
