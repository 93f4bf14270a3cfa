// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <stdexcept>

namespace lw::devbackend {

class PostgresStartError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct PostgresOptions {
    // The tool's directory: the cluster lives in <dir>/pgdata, the socket and the
    // server log in <dir>/run. Created when missing; an existing cluster is reused.
    QString directory;
    // Directory of initdb and postgres; empty: the newest /usr/lib/postgresql/*/bin.
    QString binDirectory;
    // Off for tests and throw-away directories: no fsync, no synchronous commit.
    bool durable = true;
};

// Debian's PostgreSQL server started by this process on a private Unix socket (no TCP
// port at all). Run as root, the server runs as the "postgres" user, which then owns
// the directory; otherwise it runs as the current user.
class PostgresCluster {
  public:
    explicit PostgresCluster(PostgresOptions options);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Creates the cluster when needed, stops a server that an earlier run on the same
    // directory left running, starts the server and waits until it accepts connections.
    // The server ends when the thread that started it does. Fails with
    // PostgresStartError naming what went wrong.
    void start();
    // Fast shutdown; waits for the server to end.
    void stop();
    [[nodiscard]] bool isRunning() const;
    // The process id of the leftover server start() stopped; 0 when there was none.
    [[nodiscard]] qint64 stoppedLeftoverServer() const { return m_stoppedLeftover; }

    // libpq connection string for the superuser on the private socket, in UTC.
    [[nodiscard]] QString connectionString() const;
    [[nodiscard]] QString logFilePath() const;

    // True when this process will hand the server to the postgres user.
    [[nodiscard]] static bool runsServerAsPostgresUser();

  private:
    void runAsServerUser(QProcess& process) const;
    void prepareDirectories();
    void stopLeftoverServer(const QString& data);
    [[nodiscard]] QString binary(const QString& name) const;

    PostgresOptions m_options;
    QString m_binDir;
    std::unique_ptr<QProcess> m_server;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    bool m_switchUser = false;
    qint64 m_stoppedLeftover = 0;
};

} // namespace lw::devbackend
