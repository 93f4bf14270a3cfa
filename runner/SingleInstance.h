// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/InstanceActivation.h"

#include <QString>

class QLocalServer;
class QLocalSocket;

namespace lw {

// Keeps one running instance per user. A later start connects to the running instance
// over a local socket in the user's runtime directory, hands over its arguments (a deep
// link among them) and quits; the running instance reports them as activated(). Both
// ends check that the other process belongs to the same user.
class SingleInstance final : public InstanceActivation {
    Q_OBJECT

public:
    // Largest argument message accepted; a deep link is far shorter.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    explicit SingleInstance(QString serverName);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/LanternWise.instance when the runtime directory exists (private
    // to the user), else a name with the user id in the temporary directory.
    [[nodiscard]] static QString defaultServerName();

    // True when a running instance took the arguments; this process should then exit.
    bool forwardToRunningInstance(const QStringList& arguments, int timeoutMs = 1500);
    // Serves later starts; false (logged) when the name cannot be taken.
    bool listen();

private:
    void onConnection(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace lw
