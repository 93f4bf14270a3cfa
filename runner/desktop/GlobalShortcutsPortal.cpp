// SPDX-License-Identifier: MIT
#include "runner/desktop/GlobalShortcutsPortal.h"

#include "engine/Errors.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

#include <optional>

namespace {

// One (sa{sv}) of the portal's shortcut lists.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

// Both stream operators must handle the id before the properties, the order of the signature
// (sa{sv}).
QDBusArgument& operator<<(QDBusArgument& argument, const ShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ShortcutEntry)

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kService = u"org.freedesktop.portal.Desktop"_s;
const QString kPath = u"/org/freedesktop/portal/desktop"_s;
const QString kInterface = u"org.freedesktop.portal.GlobalShortcuts"_s;
// Limits the wait for a method's own reply; the Response that follows has its separate limit,
// kResponseTimeout.
constexpr int kCallTimeoutMs = 10000;
// At quit the process waits this long at most for the desktop to take the session back.
constexpr int kCloseTimeoutMs = 1000;

// The answer of one Request object, kept from the moment it arrives: the Response may
// come before the method's own reply has been read.
class PortalRequest final : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    // Empty until a Response arrives, then its code and results. request() looks here before it
    // waits, so an early answer is not missed.
    std::optional<std::pair<uint, QVariantMap>> answer;

  public Q_SLOTS:
    // Only the first answer counts, since the object may listen on two paths: the expected one and
    // the one the portal returned.
    void onResponse(uint code, const QVariantMap& results) {
        if (answer)
            return;
        answer = std::pair{code, results};
        Q_EMIT answered();
    }

  Q_SIGNALS:
    void answered();
};

// Gives an empty list when the value is no D-Bus argument or has another signature, which is
// checked before anything is read from it. The preferred trigger stays empty in the result; the
// portal's text for the keys goes into the last field.
QList<GlobalShortcutsPortal::Shortcut> shortcutsFrom(const QVariant& value) {
    QList<GlobalShortcutsPortal::Shortcut> result;
    if (!value.canConvert<QDBusArgument>())
        return result;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != "a(sa{sv})"_L1)
        return result;
    QList<ShortcutEntry> entries;
    argument >> entries;
    for (const ShortcutEntry& entry : std::as_const(entries))
        result.append({entry.id,
                       entry.properties.value(u"description"_s).toString(),
                       {},
                       entry.properties.value(u"trigger_description"_s).toString()});
    return result;
}

// Takes an object path or a plain string, because the portal gives the session handle as a string
// in the CreateSession results and as an object path in its signals. A missing value gives an
// empty string, which the callers treat as no handle.
QString objectPathText(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

QString responseError(uint code) {
    return code == 1 ? u"the user cancelled"_s : u"the desktop refused (response %1)"_s.arg(code);
}

} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    // Qt D-Bus can marshal the struct and its list only once both are registered, so this comes
    // before any call that carries them.
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    // These connections last as long as the object and are not tied to one session, so each
    // handler filters with isOurSession().
    m_bus.connect(kService, kPath, kInterface, u"Activated"_s, this, SLOT(onActivated(QDBusMessage)));
    m_bus.connect(kService, kPath, kInterface, u"Deactivated"_s, this, SLOT(onDeactivated(QDBusMessage)));
    m_bus.connect(kService, kPath, kInterface, u"ShortcutsChanged"_s, this,
                  SLOT(onShortcutsChanged(QDBusMessage)));
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
    // Waits for the reply, because a message merely queued could be lost when the process exits
    // right afterwards.
    closeSession(CloseWait::Block);
}

// Asks for the interface's version property and takes any proper reply as a yes; the number itself
// is not looked at. No bus connection, an error reply, a timeout or the destruction of this object
// during the wait gives false.
QCoro::Task<bool> GlobalShortcutsPortal::isOffered() {
    if (!m_bus.isConnected())
        co_return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << kInterface << QStringLiteral("version");
    QPointer<GlobalShortcutsPortal> self(this);
    const QDBusPendingCall pendingCall = m_bus.asyncCall(get, kCallTimeoutMs);
    const QDBusMessage reply = co_await qCoro(pendingCall).waitForFinished();
    co_return self&& reply.type() == QDBusMessage::ReplyMessage;
}

void GlobalShortcutsPortal::listenForResponse(const QString& path, QObject* pending) {
    m_bus.connect(kService, path, u"org.freedesktop.portal.Request"_s, u"Response"_s, pending,
                  SLOT(onResponse(uint, QVariantMap)));
}

// Makes one portal call and returns the results of its Response. The last argument must be the
// options map, because the handle token is added to it; an empty list gets a new map. An error
// reply, a refusal, a timeout or the end of this object is thrown as AppError.
QCoro::Task<QVariantMap> GlobalShortcutsPortal::request(QString method, QVariantList arguments) {
    const QString token = u"lanternwise_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++m_nextToken);
    // The portal builds the request path from the caller's unique bus name without its colon and
    // with underscores for dots, so :1.42 becomes 1_42.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString expected = u"/org/freedesktop/portal/desktop/request/%1/%2"_s.arg(sender, token);

    // Listening before the call: the portal may answer before its reply is read. The
    // coroutine owns the listener (no parent), so it outlives a portal object that is
    // destroyed while the call is under way.
    const std::unique_ptr<PortalRequest, void (*)(PortalRequest*)> owner(
        new PortalRequest(), [](PortalRequest* r) { r->deleteLater(); });
    // Released through deleteLater(), because the coroutine may resume and finish inside this
    // object's own answered() signal.
    PortalRequest* pending = owner.get();
    listenForResponse(expected, pending);

    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(u"handle_token"_s, token);
    arguments.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);

    // Turns null if this object is destroyed during an await, so it is checked after each one
    // before a member is used again.
    QPointer<GlobalShortcutsPortal> self(this);
    const QDBusPendingCall pendingCall = m_bus.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await qCoro(pendingCall).waitForFinished();
    if (!self)
        throw AppError(u"%1: the application is quitting"_s.arg(method));
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw AppError(u"%1: %2"_s.arg(method, reply.errorMessage().isEmpty() ? reply.errorName()
                                                                              : reply.errorMessage()));
    // Older portals name the request object themselves.
    const QString handle =
        reply.arguments().isEmpty() ? QString() : objectPathText(reply.arguments().first());
    if (!handle.isEmpty() && handle != expected)
        listenForResponse(handle, pending);
    // The answer may have come while the reply was awaited; waiting for the signal then would only
    // run into the timeout.
    if (!pending->answer)
        co_await qCoro(pending, &PortalRequest::answered, kResponseTimeout);
    if (!self)
        throw AppError(u"%1: the application is quitting"_s.arg(method));
    if (!pending->answer)
        throw AppError(u"%1: the desktop did not answer"_s.arg(method));
    const auto [code, results] = *pending->answer;
    if (code != 0)
        throw AppError(u"%1: %2"_s.arg(method, responseError(code)));
    co_return results;
}

// Closes the old session first and stores the new handle only on success, so after a failure there
// is no session and bindShortcuts() throws.
QCoro::Task<void> GlobalShortcutsPortal::createSession() {
    closeSession();
    // Named before the await: GCC 12 cannot keep literals' arrays in a coroutine frame.
    const QString token =
        u"lanternwise_session_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++m_nextToken);
    const QString method = u"CreateSession"_s;
    const QVariantList arguments{QVariantMap{{u"session_handle_token"_s, token}}};
    const QString sessionKey = u"session_handle"_s;
    const QVariantMap results = co_await request(method, arguments);
    const QString session = objectPathText(results.value(sessionKey));
    if (session.isEmpty())
        throw AppError(method + u": the desktop gave no session"_s);
    // Not reached when this object was destroyed during the call, since request() throws then.
    m_session = session;
}

// Needs the session from createSession(). The returned list is what the portal reports as bound,
// which may differ from what was asked for.
QCoro::Task<QList<GlobalShortcutsPortal::Shortcut>>
GlobalShortcutsPortal::bindShortcuts(QList<Shortcut> shortcuts) {
    if (m_session.isEmpty())
        throw AppError(u"BindShortcuts: no session"_s);
    QList<ShortcutEntry> entries;
    for (const Shortcut& shortcut : std::as_const(shortcuts)) {
        QVariantMap properties{{u"description"_s, shortcut.description}};
        if (!shortcut.preferredTrigger.isEmpty())
            properties.insert(u"preferred_trigger"_s, shortcut.preferredTrigger);
        entries.append({shortcut.id, properties});
    }
    const QString method = u"BindShortcuts"_s;
    // No parent window: the panel is often hidden when the hotkey is applied.
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                 QVariant::fromValue(entries), QString(), QVariantMap()};
    const QString shortcutsKey = u"shortcuts"_s;
    const QVariantMap results = co_await request(method, arguments);
    co_return shortcutsFrom(results.value(shortcutsKey));
}

void GlobalShortcutsPortal::closeSession(CloseWait wait) {
    if (m_session.isEmpty())
        return;
    const QDBusMessage close =
        QDBusMessage::createMethodCall(kService, m_session, u"org.freedesktop.portal.Session"_s, u"Close"_s);
    // Cleared only after the message has taken its path from it; from here on isOurSession()
    // rejects signals of the old session, and a second close does nothing.
    m_session.clear();
    if (wait == CloseWait::Block)
        m_bus.call(close, QDBus::Block, kCloseTimeoutMs);
    else
        m_bus.send(close);
}

// The session handle is the first argument of all three signals. Without a session nothing
// matches, so signals that arrive after a close are dropped.
bool GlobalShortcutsPortal::isOurSession(const QDBusMessage& message) const {
    return !m_session.isEmpty() && !message.arguments().isEmpty() &&
           objectPathText(message.arguments().first()) == m_session;
}

// The shortcut's id is the second argument; a message with fewer arguments is ignored.
void GlobalShortcutsPortal::onActivated(const QDBusMessage& message) {
    if (isOurSession(message) && message.arguments().size() >= 2)
        Q_EMIT activated(message.arguments().at(1).toString());
}

void GlobalShortcutsPortal::onDeactivated(const QDBusMessage& message) {
    if (isOurSession(message) && message.arguments().size() >= 2)
        Q_EMIT deactivated(message.arguments().at(1).toString());
}

// Carries the session's whole list, in the same form as the BindShortcuts results.
void GlobalShortcutsPortal::onShortcutsChanged(const QDBusMessage& message) {
    if (isOurSession(message) && message.arguments().size() >= 2)
        Q_EMIT shortcutsChanged(shortcutsFrom(message.arguments().at(1)));
}

} // namespace lw

#include "GlobalShortcutsPortal.moc"
