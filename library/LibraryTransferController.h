// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lw {

class HomeNavigator;
struct LibraryContext;

// The main page's way to the JSON export and import: the settings tab's two rows and
// the window-wide drop target. Each action runs on its own and reports its outcome as a
// message; nothing escapes to the event loop.
class LibraryTransferController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The page's navigator (a PageRequests) for the replace confirmation.
    Q_PROPERTY(QObject* navigator READ navigatorObject WRITE setNavigatorObject NOTIFY navigatorChanged)
    // Whether the settings tab is shown; its actions report only while it is.
    Q_PROPERTY(bool settingsShown MEMBER m_settingsShown NOTIFY settingsShownChanged)

  public:
    // QML's: takes the library's context from its engine's ServiceRegistry as QML begins
    // to build it; without one it does nothing (and says so).
    explicit LibraryTransferController(QObject* parent = nullptr);
    LibraryTransferController(LibraryContext& context, QObject* parent = nullptr);
    ~LibraryTransferController() override;

    void classBegin() override;
    void componentComplete() override {}

    Q_INVOKABLE void exportData();
    Q_INVOKABLE void importData();
    // The dropped items as the drop event lists them (file addresses).
    Q_INVOKABLE void importDropped(const QList<QUrl>& urls);

    [[nodiscard]] QObject* navigatorObject() const { return m_navigatorObject; }
    void setNavigatorObject(QObject* navigator);

  Q_SIGNALS:
    void navigatorChanged();
    void settingsShownChanged();

  private:
    [[nodiscard]] bool hasNavigator() const;
    void start(QCoro::Task<> task);

    LibraryContext* m_context = nullptr;
    const Logger m_log{QStringLiteral("HomePage")};
    QPointer<QObject> m_navigatorObject;
    HomeNavigator* m_navigator = nullptr;
    bool m_settingsShown = false;
};

} // namespace lw
