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
//
// Only a socket that nobody accepts on is a leftover of an instance that ended without
// removing it. An instance that accepts but answers late (stopped, swapping, busy) is
// still running: a later start retries and then ends instead of starting a second one.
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

    // What one attempt to reach a running instance found.
    enum class Contact {
        Forwarded,    // a running instance took the arguments
        NoInstance,   // nobody accepts on the socket (none there, or a leftover file)
        Unresponsive, // somebody accepts but gave no answer in time
    };
    // How start-up settled.
    enum class Claim {
        Primary,      // this process is the running instance from now on
        Forwarded,    // a running instance took the arguments; this process should end
        Unresponsive, // an instance runs but never answered; this process should end
    };
    // What listen() found.
    enum class Listen {
        Listening, // serving later starts
        Taken,     // another instance accepts on the name (it started meanwhile)
        Failed,    // the name cannot be used (logged); the process runs without serving
    };

    static constexpr int kClaimAttempts = 3;
    static constexpr int kAnswerTimeoutMs = 1500;

    Contact contactRunningInstance(const QStringList& arguments, int timeoutMs = kAnswerTimeoutMs);
    Listen listen();
    // Hands the arguments to the running instance or becomes it: contacts, and takes over
    // the name only when nobody accepts on it; retries an instance that does not answer.
    Claim claim(const QStringList& arguments, int attempts = kClaimAttempts,
                int timeoutMs = kAnswerTimeoutMs);

  private:
    void onConnection(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace lw
