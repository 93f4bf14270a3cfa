// SPDX-License-Identifier: MIT
// lw-devbackend: a local stand-in for the hosted backend and the sync service.
//   lw-devbackend --dir DIR [--port N] [--confirm-email] [--token-lifetime S] [--ephemeral]
//                 [--migrations-up-to N]
// Starts PostgreSQL in DIR, applies the migrations of backend/ it has not run yet (up to
// number N when given), listens on 127.0.0.1 and prints
// the build settings to use against it. Ends on SIGINT or SIGTERM, stopping PostgreSQL.
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/PostgresCluster.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace lw::devbackend;

namespace {

// The two ends of the socket pair that carries a signal into the event loop: onSignal writes to
// [1], and the notifier in main watches [0] and quits the application. It is global because a
// signal handler gets no argument through which it could be passed. Both ends are -1 until main
// has called socketpair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, allocation and stdio are off limits. It therefore only
// does a write(), which is async-signal-safe, and leaves the shutdown itself to the event loop.
void onSignal(int) {
    const char byte = 1;
    // The byte's value means nothing, since its arrival is the message. The result is kept in a
    // variable only to quiet warnings about ignoring it.
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Key and signing secret of a directory: given on the command line, else generated
// once and kept (mode 0600) beside the database so that a build keeps working.
QJsonObject directorySecrets(const QString& dir) {
    const QString path = dir + QStringLiteral("/devbackend-secrets.json");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        // Both values must be present as strings. A missing file, broken JSON or a single absent
        // key all end up below, where the two are generated anew together, so a half-filled file
        // loses the value it still had.
        if (stored.value("publishable_key").isString() && stored.value("jwt_secret").isString())
            return stored;
    }
    const QJsonObject fresh{{"publishable_key", QStringLiteral("sb_publishable_") + randomToken(31)},
                            {"jwt_secret", randomToken(48)}};
    // QSaveFile writes to a temporary file and renames it on commit(), so an interrupted run
    // leaves the earlier file or none, not a truncated one.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        // Set before the write, so that the secrets are not on disk under wider permissions even
        // briefly.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(QJsonDocument(fresh).toJson());
        out.commit();
    }
    // Returned even when saving failed: this run then works with the fresh values, but the next
    // one generates different ones.
    return fresh;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lw-devbackend"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local development backend for LanternWise (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Directory of the database and the server log."),
                                       QStringLiteral("dir"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("54321"));
    const QCommandLineOption keyOption(QStringLiteral("publishable-key"),
                                       QStringLiteral("Key clients send as apikey."), QStringLiteral("key"));
    const QCommandLineOption secretFileOption(QStringLiteral("jwt-secret-file"),
                                              QStringLiteral("File holding the token signing secret."),
                                              QStringLiteral("file"));
    const QCommandLineOption confirmOption(QStringLiteral("confirm-email"),
                                           QStringLiteral("Sign-ups wait for their confirmation link."));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
                                            QStringLiteral("Access token lifetime in seconds."),
                                            QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption keepaliveOption(QStringLiteral("keepalive-ms"),
                                             QStringLiteral("Interval of sync keepalives."),
                                             QStringLiteral("ms"), QStringLiteral("20000"));
    const QCommandLineOption migrationsOption(
        QStringLiteral("migrations"), QStringLiteral("Directory of the backend SQL."), QStringLiteral("dir"),
        QStringLiteral(LW_BACKEND_MIGRATIONS_DIR));
    const QCommandLineOption upToOption(
        QStringLiteral("migrations-up-to"),
        QStringLiteral(
            "Apply the migrations only up to this number (5: 0001 to 0005), as an older backend has "
            "them."),
        QStringLiteral("n"));
    const QCommandLineOption ephemeralOption(QStringLiteral("ephemeral"),
                                             QStringLiteral("No fsync: for throw-away directories."));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Plan a one-shot fault (repeatable): comma-separated path=<prefix> (required), "
                       "status=<n>, code=<text>, "
                       "message=<text>, omit-code, reset, delay=<ms>, cut-after=<lines>, "
                       "stall-after=<lines>, wrong-checksum, "
                       "times=<n>. Example: --fault "
                       "path=/rest/v1/rpc/apply_upload_transaction,status=400,code=23502,times=5"),
        QStringLiteral("spec"));
    parser.addOptions({dirOption, portOption, keyOption, secretFileOption, confirmOption, lifetimeOption,
                       keepaliveOption, migrationsOption, upToOption, ephemeralOption, faultOption});
    // Exits the process by itself for --help and for unknown options or missing values, so the
    // code below deals only with a well-formed command line.
    parser.process(app);
    if (!parser.isSet(dirOption)) {
        std::fprintf(stderr, "lw-devbackend: --dir is required\n");
        return 2;
    }
    // Stays empty without the option, which load() receives as "no upper limit".
    std::optional<int> lastMigration;
    if (parser.isSet(upToOption)) {
        bool number = false;
        lastMigration = parser.value(upToOption).toInt(&number);
        // toInt() yields 0 for text that is not a number, so "abc" is caught by the flag and "0"
        // by the range check. Bad arguments end with exit code 2, failures at startup with 1.
        if (!number || *lastMigration < 1) {
            std::fprintf(stderr, "lw-devbackend: --migrations-up-to wants a migration number, such as 5\n");
            return 2;
        }
    }
    // Each entry pairs a fault with its number of repeats. The specs are parsed before PostgreSQL
    // starts, so that a typo ends the run without touching the database directory.
    QList<std::pair<Fault, int>> faults;
    for (const QString& spec : parser.values(faultOption)) {
        const std::optional<std::pair<Fault, int>> fault = parseFault(spec);
        if (!fault) {
            std::fprintf(stderr, "lw-devbackend: malformed --fault %s (see --help)\n", qPrintable(spec));
            return 2;
        }
        faults.append(*fault);
    }

    PostgresOptions pgOptions;
    pgOptions.directory = parser.value(dirOption);
    pgOptions.durable = !parser.isSet(ephemeralOption);
    PostgresCluster cluster(pgOptions);
    // A pointer, because the object can be created only once the cluster is running and has to be
    // destroyed before the cluster stops.
    std::unique_ptr<BackendDatabase> db;
    try {
        // The order matters: the server must be up before a connection string is of use, and the
        // migrations run over that connection.
        cluster.start();
        db = std::make_unique<BackendDatabase>(cluster.connectionString());
        db->load(parser.value(migrationsOption), lastMigration);
    } catch (const MigratedByNewerVersion& error) {
        std::fprintf(stderr, "lw-devbackend: %s: %s\n", qPrintable(pgOptions.directory), error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lw-devbackend: %s\n", error.what());
        return 1;
    }

    const QJsonObject secrets = directorySecrets(pgOptions.directory);
    DevBackendSettings settings;
    // The option wins for this run only; the key stored in the directory is not overwritten by it.
    settings.publishableKey =
        parser.isSet(keyOption) ? parser.value(keyOption) : secrets.value("publishable_key").toString();
    settings.jwtSecret = secrets.value("jwt_secret").toString().toUtf8();
    if (parser.isSet(secretFileOption)) {
        QFile secretFile(parser.value(secretFileOption));
        if (!secretFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "lw-devbackend: cannot read the secret file\n");
            return 2;
        }
        // Trimmed because editors and echo end a file with a newline, which would otherwise become
        // part of the signing secret: "abc\n" gives "abc".
        settings.jwtSecret = secretFile.readAll().trimmed();
    }
    settings.autoConfirm = !parser.isSet(confirmOption);
    settings.accessTokenSeconds = parser.value(lifetimeOption).toInt();
    settings.keepaliveMs = parser.value(keepaliveOption).toInt();

    DevBackend backend(settings, *db);
    // A planned fault is one-shot, so repeats are separate entries: times=5 adds the same fault
    // five times.
    for (const auto& [fault, times] : faults) {
        for (int i = 0; i < times; ++i)
            backend.faults().add(fault);
    }
    if (!backend.listen(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "lw-devbackend: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }

    // Must precede the signal() calls below, since the handler writes to signalPipe[1].
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // The byte is left unread, as the first one already ends the loop.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    // A signal that arrives before exec() is not lost: its byte waits in the socket, and the
    // notifier fires once the loop runs.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Zero means there was no leftover server to stop; otherwise this is its process id.
    if (cluster.stoppedLeftoverServer() != 0)
        std::printf("Stopped the PostgreSQL server (pid %lld) that an earlier run left running in %s\n",
                    static_cast<long long>(cluster.stoppedLeftoverServer()), qPrintable(pgOptions.directory));
    std::printf("LanternWise dev backend on %s (PostgreSQL in %s, server runs as %s)\n",
                qPrintable(backend.baseUrl()), qPrintable(pgOptions.directory),
                PostgresCluster::runsServerAsPostgresUser() ? "postgres" : "this user");
    std::printf("Build settings:\n  backend address  %s\n  publishable key  %s\n  sync endpoint    %s\n",
                qPrintable(backend.baseUrl()), qPrintable(settings.publishableKey),
                qPrintable(backend.baseUrl()));
    std::printf("Build against it:\n  make run CMAKE_FLAGS=\"%s\"\nStop with Control+C.\n",
                qPrintable(backend.buildSettingsText()));
    // Output to a pipe or file is fully buffered, so without the flush a script waiting for the
    // address would see nothing while exec() blocks.
    std::fflush(stdout);

    const int code = QCoreApplication::exec();
    // The database object goes before the server it talks to, so that PostgreSQL is not stopped
    // underneath it.
    db.reset();
    cluster.stop();
    return code;
}
