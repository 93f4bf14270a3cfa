// SPDX-License-Identifier: MIT
#include "tools/devbackend/PostgresCluster.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QVersionNumber>

#include <libpq-fe.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lw::devbackend {

namespace {

// Runs a private PostgreSQL server as a child process that is reached through a Unix socket in the
// run directory. start prepares the directories, creates the cluster if there is none, stops a
// leftover server, launches postgres and polls until it answers; stop, which the destructor also
// calls, shuts it down. prepareDirectories must come before runAsServerUser, because it fills in
// the user and group the child switches to. m_server holds the child process between start and
// stop.
QString newestPostgresBinDir() {
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QVersionNumber version = QVersionNumber::fromString(entry);
        QString bin = root.filePath(entry + QStringLiteral("/bin"));
        // Versions compare by number, so 16 beats 9.6, which a text comparison would rank higher.
        // Directory names that are not versions are skipped.
        if (!version.isNull() && QFileInfo::exists(bin + QStringLiteral("/postgres")) &&
            version > bestVersion) {
            bestVersion = version;
            best = bin;
        }
    }
    return best;
}

QString readTail(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = file.readAll();
    // Only the last 2000 bytes are kept, since the text ends up in an exception message.
    return QString::fromUtf8(all.right(2000));
}

} // namespace

PostgresCluster::PostgresCluster(PostgresOptions options) : m_options(std::move(options)) {
    // An empty result is not reported here; prepareDirectories throws for it when start runs.
    m_binDir = m_options.binDirectory.isEmpty() ? newestPostgresBinDir() : m_options.binDirectory;
    // An absolute path matters for the connection string: libpq reads host as a socket directory
    // when it begins with a slash.
    m_options.directory = QDir(m_options.directory).absolutePath();
}

PostgresCluster::~PostgresCluster() {
    stop();
}

bool PostgresCluster::runsServerAsPostgresUser() {
    // PostgreSQL refuses to run as root, so a root process has to hand the server to another user.
    return geteuid() == 0;
}

QString PostgresCluster::binary(const QString& name) const {
    return m_binDir + QLatin1Char('/') + name;
}

QString PostgresCluster::logFilePath() const {
    return m_options.directory + QStringLiteral("/run/postgres.log");
}

// With a socket directory as host, the port only selects the socket's file name, so clusters in
// different directories can all use 5432.
QString PostgresCluster::connectionString() const {
    return QStringLiteral("host='%1' port=5432 user=postgres dbname=postgres options='-c TimeZone=UTC'")
        .arg(m_options.directory + QStringLiteral("/run"));
}

bool PostgresCluster::isRunning() const {
    return m_server && m_server->state() != QProcess::NotRunning;
}

void PostgresCluster::runAsServerUser(QProcess& process) const {
    const bool switchUser = m_switchUser;
    const gid_t gid = m_gid;
    const uid_t uid = m_uid;
    // Taken before the fork, so that the child can compare it with getppid and notice a parent
    // that died in between.
    const pid_t parent = getpid();
    // The groups and the group id change before the user id, because setuid gives up the right to
    // change them. If a step fails the child exits with 126, so the program never runs under the
    // wrong user.
    process.setChildProcessModifier([switchUser, gid, uid, parent]() {
        // Only async-signal-safe calls between fork and exec.
        if (switchUser && (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // The server ends with the process that started it, however that ends (a changed
        // user clears the setting, so it comes after). SIGINT is PostgreSQL's fast
        // shutdown. A parent that is already gone sends nothing: then do not start.
        if (prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || getppid() != parent)
            _exit(126);
    });
}

void PostgresCluster::stopLeftoverServer(const QString& data) {
    // postmaster.pid: the server's process id, then its data directory.
    QFile pidFile(data + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    // For a file starting with "4711" and "/srv/db/pgdata", value(0) is the process id and
    // value(1) the directory. value gives an empty entry for a missing line, so a truncated file
    // fails the checks below.
    const QList<QByteArray> lines = pidFile.readAll().split('\n');
    pidFile.close();
    bool ok = false;
    const pid_t pid = static_cast<pid_t>(lines.value(0).trimmed().toLongLong(&ok));
    if (!ok || pid <= 0 ||
        QDir(QString::fromUtf8(lines.value(1).trimmed())).absolutePath() != QDir(data).absolutePath())
        return;
    // Only a PostgreSQL server of this very directory; a stale file may name any process.
    QFile exe(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!exe.open(QIODevice::ReadOnly) || !exe.readAll().contains("postgres"))
        return;
    // Recorded before the signal is sent, for stoppedLeftoverServer to report.
    m_stoppedLeftover = pid;
    ::kill(pid, SIGINT);
    QDeadlineTimer deadline(30000);
    // Signal 0 only tests whether the process can be signalled. The leftover is not a child of
    // this process, so it cannot be waited for and has to be polled.
    while (::kill(pid, 0) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
    // After 30 seconds the fast shutdown is given up for SIGKILL, followed by at most 5 more
    // seconds of waiting.
    if (::kill(pid, 0) == 0) {
        ::kill(pid, SIGKILL);
        QDeadlineTimer killed(5000);
        while (::kill(pid, 0) == 0 && !killed.hasExpired())
            QThread::msleep(50);
    }
}

void PostgresCluster::prepareDirectories() {
    if (m_binDir.isEmpty() || !QFileInfo::exists(binary(QStringLiteral("postgres"))))
        throw PostgresStartError(
            "PostgreSQL server binaries not found (install Debian's postgresql package)");
    // runAsServerUser reads this together with m_uid and m_gid, so all three must be set before a
    // child is started.
    m_switchUser = runsServerAsPostgresUser();
    if (m_switchUser) {
        const passwd* pw = getpwnam("postgres");
        if (!pw)
            throw PostgresStartError("running as root needs the postgres user to run the server as");
        // getpwnam returns a pointer to static storage that a later call may overwrite, so the ids
        // are copied out at once.
        m_uid = pw->pw_uid;
        m_gid = pw->pw_gid;
    }
    QDir dir;
    const QString base = m_options.directory;
    // The base comes first, so it exists and has its owner before the two directories inside it
    // are made. An existing directory is accepted by mkpath.
    for (const QString& path : {base, base + QStringLiteral("/pgdata"), base + QStringLiteral("/run")}) {
        if (!dir.mkpath(path))
            throw PostgresStartError(("cannot create " + path).toStdString());
        const QByteArray native = QFile::encodeName(path);
        if (m_switchUser && chown(native.constData(), m_uid, m_gid) != 0)
            throw PostgresStartError(("cannot hand " + path + " to the postgres user").toStdString());
        // PostgreSQL refuses a data directory with wider access than it allows, and run holds the
        // socket. The base directory keeps the mode it has.
        if (path != base)
            chmod(native.constData(), 0700);
    }
    if (m_switchUser) {
        // The server user must be able to reach its directory.
        for (QString parent = QFileInfo(base).absolutePath(); parent != QStringLiteral("/");
             parent = QFileInfo(parent).absolutePath()) {
            // For /srv/dev/db this looks at /srv/dev and then /srv. Only the execute bit for
            // others counts, so a parent open to the postgres user through its group alone is
            // refused as well.
            struct stat st {};
            if (stat(QFile::encodeName(parent).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
                throw PostgresStartError(("the postgres user cannot enter " + parent +
                                          "; choose a directory whose parents others may enter")
                                             .toStdString());
        }
    }
}

void PostgresCluster::start() {
    if (isRunning())
        return;
    prepareDirectories();
    const QString data = m_options.directory + QStringLiteral("/pgdata");
    // initdb writes PG_VERSION, so its presence marks an existing cluster. Running initdb again
    // would fail on a directory that is not empty.
    if (!QFileInfo::exists(data + QStringLiteral("/PG_VERSION"))) {
        QProcess initdb;
        runAsServerUser(initdb);
        // initdb reports errors on stderr; merging the channels lets readAll below pick them up
        // for the message.
        initdb.setProcessChannelMode(QProcess::MergedChannels);
        // The superuser name has to match the one in connectionString. With "trust" no password is
        // asked, so access rests on the permissions of the socket and its directory.
        initdb.start(binary(QStringLiteral("initdb")),
                     {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                      QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync"),
                      QStringLiteral("--no-instructions")});
        if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit ||
            initdb.exitCode() != 0)
            throw PostgresStartError(
                ("initdb failed: " + QString::fromUtf8(initdb.readAll()).right(2000)).toStdString());
    }

    // A server that outlived an earlier run on this directory (killed before it could
    // stop it) would keep serving the old state and no longer listen to anyone.
    stopLeftoverServer(data);

    // An empty listen_addresses turns TCP off. The -k directory and the port must agree with
    // connectionString, or the polling below never reaches the server.
    QStringList args{QStringLiteral("-D"), data,
                     QStringLiteral("-k"), m_options.directory + QStringLiteral("/run"),
                     QStringLiteral("-p"), QStringLiteral("5432"),
                     QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                     QStringLiteral("-c"), QStringLiteral("unix_socket_permissions=0700"),
                     QStringLiteral("-c"), QStringLiteral("max_connections=20")};
    // Without these settings a crash of the operating system can leave the cluster corrupt, so
    // they suit only data that can be recreated.
    if (!m_options.durable) {
        args << QStringLiteral("-c") << QStringLiteral("fsync=off") << QStringLiteral("-c")
             << QStringLiteral("synchronous_commit=off") << QStringLiteral("-c")
             << QStringLiteral("full_page_writes=off");
    }
    m_server = std::make_unique<QProcess>();
    runAsServerUser(*m_server);
    // Both streams append to one file, so the log also keeps the output of earlier runs.
    m_server->setStandardOutputFile(logFilePath(), QIODevice::Append);
    m_server->setStandardErrorFile(logFilePath(), QIODevice::Append);
    m_server->start(binary(QStringLiteral("postgres")), args);
    if (!m_server->waitForStarted(10000))
        throw PostgresStartError(("cannot start postgres: " + m_server->errorString()).toStdString());

    const QByteArray conninfo = connectionString().toUtf8();
    QDeadlineTimer deadline(60000);
    // A started process does not accept connections yet; PQping reports OK only once it does. The
    // wait is limited to 60 seconds, with 50 ms between tries.
    while (PQping(conninfo.constData()) != PQPING_OK) {
        if (m_server->state() == QProcess::NotRunning || deadline.hasExpired()) {
            // Read the log before stop, whose shutdown messages would otherwise take up part of
            // the tail.
            QString tail = readTail(logFilePath());
            stop();
            throw PostgresStartError(("PostgreSQL did not start: " + tail).toStdString());
        }
        QThread::msleep(50);
    }
}

void PostgresCluster::stop() {
    if (!m_server)
        return;
    if (m_server->state() != QProcess::NotRunning) {
        // SIGINT is PostgreSQL's fast shutdown: open sessions are ended.
        ::kill(static_cast<pid_t>(m_server->processId()), SIGINT);
        if (!m_server->waitForFinished(30000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    // Clearing the pointer makes a second stop, such as the destructor's after an explicit one,
    // return at once.
    m_server.reset();
}

} // namespace lw::devbackend
