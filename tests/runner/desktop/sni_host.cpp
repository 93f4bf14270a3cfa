// SPDX-License-Identifier: MIT
// A small status-notifier host for the tray test, on the session bus it is given:
//   watch              owns org.kde.StatusNotifierWatcher with a host registered, as a
//                      panel's tray plug-in does; prints "item SERVICE" for every item
//                      that registers; waits to be killed
//   menu SERVICE       prints the item's Menu path, then the labels of the menu's layout
//                      (com.canonical.dbusmenu GetLayout), one "label TEXT" line each
//   right-click SERVICE  opens the item's menu as a host draws it: AboutToShow, the
//                      "opened" event, the whole keyboard taken for 1.5 s as a panel's
//                      menu takes it, then the "closed" event
//   context-menu SERVICE  asks the item to show its menu itself (ContextMenu), as a host
//                      without D-Bus menus does
//   click SERVICE LABEL  clicks the menu entry with that label ("clicked" event)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Each run carries out one command: main either keeps a Watcher on the bus and stays in the event
// loop, or makes blocking calls to one item and returns the outcome as the exit code. The menu
// commands build on the same helpers: menuPath asks the item where its menu lives, layout reads
// the menu into a MenuNode tree, and event tells the item what happened to an entry. Exit code 0
// means done, 1 a failed step and 2 a wrong command line.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");

// QDBusContext gives the slots access to the call being handled. The class info fixes the
// interface name for the exported members; without it Qt would derive one from the class name.
class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

  public:
    QStringList items() const { return m_items; }
    // Fixed to true, so an application that looks for a host before it shows its icon finds one
    // without any host having registered.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

  public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        // An item may register with an object path instead of a service name. For
        // "/StatusNotifierItem" the caller's own bus name, such as ":1.42", is taken, so the
        // printed name can serve as SERVICE for the other commands. message() holds only during a
        // D-Bus call.
        const QString name = service.startsWith(u'/') ? message().service() : service;
        m_items << name;
        std::printf("item %s\n", qPrintable(name));
        // Into a pipe, standard output is buffered in blocks; without the flush a test waiting for
        // the line would not see it while this process runs.
        std::fflush(stdout);
        Q_EMIT StatusNotifierItemRegistered(name);
    }
    void RegisterStatusNotifierHost(const QString&) {}

  Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

  private:
    QStringList m_items;
};

// One entry of the layout with its submenu, held by value, so the whole tree goes with its root.
// The id is what event sends back to name the entry.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// Reads one (ia{sv}av) structure and, by recursion, all entries below it. The argument is a stream
// read forwards only, so id, properties and children have to be taken in this order. Each child
// comes wrapped in a variant that holds a structure of the same form.
void readNode(const QDBusArgument& argument, MenuNode& node) {
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuNode childNode;
        readNode(child.variant().value<QDBusArgument>(), childNode);
        node.children << childNode;
    }
    argument.endArray();
    argument.endStructure();
}

// Asks the item anew each time. If the property cannot be read, the variant yields a default
// object path and the result is an empty string.
QString menuPath(const QString& service) {
    QDBusInterface item(service, QStringLiteral("/StatusNotifierItem"), kItem);
    return item.property("Menu").value<QDBusObjectPath>().path();
}

bool layout(const QString& service, MenuNode& root) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, menuPath(service), kMenu, QStringLiteral("GetLayout"));
    // Parent 0 is the menu's root, depth -1 asks for all levels, and an empty list of names asks
    // for all properties.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // The reply holds the layout's revision and then the layout itself; the size check keeps the
    // at(1) below within range.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        std::fprintf(stderr, "GetLayout failed: %s\n", qPrintable(reply.errorMessage()));
        return false;
    }
    readNode(reply.arguments().at(1).value<QDBusArgument>(), root);
    return true;
}

// Waits for the item's reply, so a caller's next step starts only after the item has answered the
// event.
bool event(const QString& service, int id, const QString& name) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, menuPath(service), kMenu, QStringLiteral("Event"));
    // The signature is isvu: the data has to be a variant even when there is nothing to say, and
    // the time has to be cut to 32 bits.
    call << id << name << QVariant::fromValue(QDBusVariant(QString()))
         << uint(QDateTime::currentSecsSinceEpoch());
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "Event %s failed: %s\n", qPrintable(name), qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

// The steps follow a host's order: the item may refresh its menu in AboutToShow, then hears
// "opened", and only then is the keyboard taken. A step that fails ends the run with 1, and the
// later steps, "closed" among them, are not reached.
int rightClick(const QString& service) {
    QDBusMessage about =
        QDBusMessage::createMethodCall(service, menuPath(service), kMenu, QStringLiteral("AboutToShow"));
    about << 0;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(about);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "AboutToShow failed: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    if (!event(service, 0, QStringLiteral("opened")))
        return 1;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure; the error has to be asked for on the
    // connection.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The root window holds the grab, as this process has no window of its own. With both modes
    // asynchronous, input is not frozen while the grab lasts.
    auto* grab = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    // A null reply means the request itself failed; a status other than success means, for
    // example, that another client holds the keyboard. The result is worked out before the reply
    // is freed.
    const bool grabbed = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    if (!grabbed) {
        std::fprintf(stderr, "the keyboard grab was refused\n");
        return 1;
    }
    // Printed only once the grab is held, so a test that reads it knows the keyboard is taken.
    std::printf("menu open\n");
    std::fflush(stdout);
    // A user reading the menu: well past the window's hide after a focus loss.
    QThread::msleep(1500);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    // The ungrab is only queued until the flush sends it.
    xcb_flush(c);
    xcb_disconnect(c);
    return event(service, 0, QStringLiteral("closed")) ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "usage: sni_host watch | menu SERVICE | right-click SERVICE | context-menu SERVICE | "
                     "click SERVICE LABEL\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    const QString command = args.at(0);
    if (command == QLatin1String("watch")) {
        Watcher watcher;
        // The object is registered before the name, so an application that reacts to the name's
        // arrival can register at once.
        if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                    QDBusConnection::ExportAllSignals) ||
            !bus.registerService(kWatcher)) {
            std::fprintf(stderr, "cannot own %s\n", qPrintable(kWatcher));
            return 1;
        }
        std::printf("watching\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.size() < 2)
        return 2;
    const QString service = args.at(1);
    if (command == QLatin1String("menu")) {
        std::printf("path %s\n", qPrintable(menuPath(service)));
        MenuNode root;
        if (!layout(service, root))
            return 1;
        // Only the first level is listed. An entry without a label, such as a separator, prints
        // "label" with nothing after it.
        for (const MenuNode& child : std::as_const(root.children))
            std::printf("label %s\n", qPrintable(child.properties.value(QStringLiteral("label")).toString()));
        return 0;
    }
    if (command == QLatin1String("right-click"))
        return rightClick(service);
    if (command == QLatin1String("context-menu")) {
        QDBusInterface item(service, QStringLiteral("/StatusNotifierItem"), kItem);
        // The two numbers are the screen position, x and y, suggested for the menu.
        const QDBusMessage reply = item.call(QStringLiteral("ContextMenu"), 600, 400);
        return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
    }
    if (command == QLatin1String("click") && args.size() >= 3) {
        MenuNode root;
        if (!layout(service, root))
            return 1;
        // The first exact match in the first level is clicked. The label is compared as the item
        // sent it, so an underscore marking a mnemonic has to be given too.
        for (const MenuNode& child : std::as_const(root.children))
            if (child.properties.value(QStringLiteral("label")).toString() == args.at(2))
                return event(service, child.id, QStringLiteral("clicked")) ? 0 : 1;
        std::fprintf(stderr, "no entry %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 2;
}

#include "sni_host.moc"
