// SPDX-License-Identifier: MIT
#pragma once

// A stand-in for the desktop portal's global shortcuts on a private session bus: it
// answers CreateSession and BindShortcuts through Request objects as the portal does,
// records every call as a line, takes sessions back on Close, and emits Activated,
// Deactivated and ShortcutsChanged on request.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

namespace lw::test {

// Plays the desktop's side of the global shortcuts exchange: handleMessage decodes a call, records
// it and sends the outcome through answer, while the emit methods send what a desktop reports
// later. The state they share is session, the path of the current session: CreateSession sets it,
// BindShortcuts is checked against it, the signals carry it by default and Close clears it. The
// public response fields are read while a call is handled, so a test sets them before the client
// calls. publish comes before any of this, and withdraw undoes it.
struct FakeShortcutEntry {
    QString id;
    QVariantMap properties;
};

// Writes the entry as the D-Bus structure (sa{sv}). The order of the fields is the wire format, so
// the reading operator has to take them in the same order.
inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace lw::test

// The macro specialises a Qt template and has to stand in the global namespace, which is why
// lw::test is closed before it and opened again after it.
Q_DECLARE_METATYPE(lw::test::FakeShortcutEntry)

namespace lw::test {

// A virtual object rather than one with slots, because session and request paths are made up per
// call: one handleMessage serves the whole tree below kPath without an object for each path.
class FakeShortcutsPortal final : public QDBusVirtualObject {
  public:
    static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

    // Response codes: 0 done, 1 cancelled by the user, 2 refused.
    uint createResponse = 0;
    // Holds for calls that name the current session; a call for another session is answered with 2
    // whatever stands here.
    uint bindResponse = 0;
    // What the desktop says it bound each shortcut to.
    QString boundTrigger = QStringLiteral("Shift+Meta+P");
    // The Response signal goes out before the method's reply, as a fast portal may send it.
    bool respondBeforeReply = false;
    // Without the interface the bus has a portal, but one without global shortcuts.
    bool offersShortcuts = true;

    // "CreateSession", "BindShortcuts <id> <preferred trigger> <description>", "Close".
    QStringList calls;
    // Empty until a CreateSession succeeds and again after a Close on this path. A refused
    // CreateSession leaves the earlier value in place.
    QString session;

    explicit FakeShortcutsPortal(QDBusConnection connection) : m_connection(std::move(connection)) {
        // QtDBus can marshal only registered types, and the list needs its own registration: it
        // travels both as a call argument and inside the results map.
        qDBusRegisterMetaType<FakeShortcutEntry>();
        qDBusRegisterMetaType<QList<FakeShortcutEntry>>();
    }

    // Registers the portal's object and name on the connection.
    bool publish() {
        // SubPath brings in the calls to session paths below kPath. The object goes up before the
        // name, so a client that sees the name appear finds the object already there.
        return m_connection.registerVirtualObject(kPath, this, QDBusConnection::SubPath) &&
               m_connection.registerService(kService);
    }
    // The reverse order of publish: clients lose the name first, then the object tree goes.
    void withdraw() {
        m_connection.unregisterService(kService);
        m_connection.unregisterObject(kPath, QDBusConnection::UnregisterTree);
    }

    // An empty onSession means the current session; any other path makes the signal name a session
    // that is not the current one.
    void emitActivated(const QString& shortcut, const QString& onSession = {}) {
        emitShortcutSignal(QStringLiteral("Activated"), shortcut, onSession);
    }
    void emitDeactivated(const QString& shortcut) {
        emitShortcutSignal(QStringLiteral("Deactivated"), shortcut, {});
    }
    void emitShortcutsChanged(const QString& shortcut, const QString& trigger) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(session))
               << QVariant::fromValue(entries(shortcut, trigger));
        m_connection.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells QtDBus that the message is dealt with, so each branch that does so
    // sends its own reply. False hands the message back to QtDBus.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            member == QLatin1String("Get")) {
            // The property's name is not looked at: a Get on the shortcuts interface is answered
            // with 1. The number is wrapped in QDBusVariant because Get returns a variant; a bare
            // uint would go out as type u instead of v.
            if (offersShortcuts && message.arguments().value(0).toString() == kInterface)
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            else
                connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                             QStringLiteral("no such interface")));
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
            member == QLatin1String("Close")) {
            calls << QStringLiteral("Close");
            // The call is recorded for any path, but only a Close of the current session clears
            // it, so a late Close of an older session leaves the newer one alone.
            if (message.path() == session)
                session.clear();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != kInterface || !offersShortcuts)
            return false;
        if (member == QLatin1String("CreateSession")) {
            calls << member;
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
            // With sender ":1.42" and token "t1" the path becomes
            // /org/freedesktop/portal/desktop/session/1_42/t1.
            const QString path = QStringLiteral("%1/session/%2/%3")
                                     .arg(kPath, senderPart(message),
                                          options.value(QStringLiteral("session_handle_token")).toString());
            if (createResponse == 0)
                session = path;
            answer(message, options, createResponse, {{QStringLiteral("session_handle"), path}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            const QList<FakeShortcutEntry> asked =
                qdbus_cast<QList<FakeShortcutEntry>>(message.arguments().value(1));
            QList<FakeShortcutEntry> bound;
            for (const FakeShortcutEntry& e : asked) {
                // One line per shortcut, not per call: a call with two shortcuts adds two lines,
                // and one with an empty list adds none.
                calls << QStringLiteral("BindShortcuts %1 %2 %3")
                             .arg(e.id, e.properties.value(QStringLiteral("preferred_trigger")).toString(),
                                  e.properties.value(QStringLiteral("description")).toString());
                bound << FakeShortcutEntry{
                    e.id,
                    {{QStringLiteral("description"), e.properties.value(QStringLiteral("description"))},
                     {QStringLiteral("trigger_description"), boundTrigger}}};
            }
            const QString onSession = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
            uint code = bindResponse;
            // After a Close session is empty, so no valid path matches and a bind is refused until
            // a new session exists.
            if (onSession != session)
                code = 2;
            answer(message, qdbus_cast<QVariantMap>(message.arguments().value(3)), code,
                   {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
            return true;
        }
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        return true;
    }

  private:
    // Turns a unique bus name into a path element: ":1.42" becomes "1_42", since an object path
    // may hold neither colons nor dots.
    static QString senderPart(const QDBusMessage& message) {
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return sender;
    }

    QList<FakeShortcutEntry> entries(const QString& shortcut, const QString& trigger) const {
        return {FakeShortcutEntry{shortcut,
                                  {{QStringLiteral("description"), QStringLiteral("")},
                                   {QStringLiteral("trigger_description"), trigger}}}};
    }

    // A current session or an explicit onSession is needed, as an empty string is no valid object
    // path. The third value is a qulonglong so that it goes out as the 64-bit type t.
    void emitShortcutSignal(const QString& name, const QString& shortcut, const QString& onSession) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
        signal << QVariant::fromValue(QDBusObjectPath(onSession.isEmpty() ? session : onSession)) << shortcut
               << qulonglong(0) << QVariantMap();
        m_connection.send(signal);
    }

    // Sends both halves of a portal answer: the method's reply, which names the request path, and
    // the Response signal emitted from that path. The client can work the path out from its bus
    // name and its handle_token, and so listen before it calls; with respondBeforeReply it has to.
    void answer(const QDBusMessage& message, const QVariantMap& options, uint code,
                const QVariantMap& results) {
        const QString request =
            QStringLiteral("%1/request/%2/%3")
                .arg(kPath, senderPart(message), options.value(QStringLiteral("handle_token")).toString());
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Any code but 0 goes out with an empty map, so a refused client gets no session handle
        // and no shortcuts.
        response << code << (code == 0 ? results : QVariantMap());
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusObjectPath(request)));
        if (respondBeforeReply) {
            m_connection.send(response);
            m_connection.send(reply);
        } else {
            m_connection.send(reply);
            m_connection.send(response);
        }
    }

    QDBusConnection m_connection;
};

} // namespace lw::test
