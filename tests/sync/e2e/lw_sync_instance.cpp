// SPDX-License-Identifier: MIT
// One application instance for the end-to-end sync tests: the App library's own start-up
// (preferences, backend client and session store, sync service, state holders) against
// the backend named on the command line, driven by line commands on standard input:
//   signin EMAIL PASSWORD | save ID TITLE | savemany PREFIX COUNT | titles | count
//   status | oplog | offline | syncnow | quit
// Each command is answered by one line starting with "ok" or "error". Log records go to
// standard error.
#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/preferences/InitPreferences.h"
#include "app/settings/AppSettingsEffects.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DesktopStartupSteps.h"
#include "data/state/PromptActions.h"
#include "data/state/PromptsProvider.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/backend/SupabaseService.h"
#include "sync/client/SyncDatabase.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/SyncProvider.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

struct Instance {
    std::unique_ptr<DesktopStartupSteps> steps;
    std::unique_ptr<AppSettingsEffects> effects;
    std::unique_ptr<Container> container;
    PromptsProvider* prompts = nullptr;
    SyncProvider* sync = nullptr;
    AccountPowerSyncService* service = nullptr;
    QByteArray input;
    bool busy = true; // until start-up has finished
};

Instance& instance() {
    static Instance i;
    return i;
}

void answer(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

PromptEntry entry(const QString& id, const QString& title) {
    return PromptEntry{id, id, title, u"Prompt of "_s + id, u"c1"_s, DateTime::currentUtc(), std::nullopt};
}

QCoro::Task<QString> run(QStringList words) {
    Instance& in = instance();
    const QString command = words.value(0);
    if (command == u"signin"_s) {
        QString email = words.value(1);
        QString password = words.value(2);
        co_await SupabaseService::client()->signInWithPassword(email, password);
        co_return u"ok"_s;
    }
    if (command == u"save"_s) {
        SavePromptAction action{entry(words.value(1), words.mid(2).join(u' ')), false, true, false};
        co_await in.prompts->dispatch(std::move(action));
        co_return u"ok"_s;
    }
    if (command == u"savemany"_s) {
        SavePromptsAction action;
        for (int i = 0; i < words.value(2).toInt(); ++i)
            action.prompts.append(entry(words.value(1) + QString::number(i), u"Title "_s + QString::number(i)));
        co_await in.prompts->dispatch(std::move(action));
        co_return u"ok"_s;
    }
    if (command == u"titles"_s) {
        QStringList items;
        for (const PromptEntry& prompt : in.prompts->state().prompts)
            items.append(prompt.id + u'=' + prompt.title);
        items.sort();
        co_return u"ok "_s + items.join(u'|');
    }
    if (command == u"count"_s) {
        const QString sql = u"SELECT count(*) AS n FROM prompt_entries"_s;
        const QVariantMap row = co_await in.service->syncDatabase().get(sql);
        co_return u"ok "_s + row.value(u"n"_s).toString();
    }
    if (command == u"oplog"_s) {
        const QString sql = u"SELECT count(*) AS n FROM ps_oplog"_s;
        const QVariantMap row = co_await in.service->syncDatabase().get(sql);
        co_return u"ok "_s + row.value(u"n"_s).toString();
    }
    if (command == u"status"_s) {
        const SyncState& s = in.sync->state();
        co_return u"ok enabled=%1 connected=%2 downloading=%3 uploading=%4 error=%5"_s.arg(int(s.enabled))
            .arg(int(s.status.connected))
            .arg(int(s.status.downloading))
            .arg(int(s.status.uploading))
            .arg(int(s.status.downloadError.has_value() || s.status.uploadError.has_value()));
    }
    if (command == u"offline"_s) {
        co_await in.service->stopSync();
        co_return u"ok"_s;
    }
    if (command == u"syncnow"_s) {
        const bool synced = co_await in.sync->syncNow();
        co_return synced ? u"ok synced"_s : u"ok failed"_s;
    }
    if (command == u"quit"_s) {
        QCoreApplication::quit();
        co_return u"ok"_s;
    }
    co_return u"error unknown command"_s;
}

QCoro::Task<> handle(QString line) {
    Instance& in = instance();
    in.busy = true;
    QString reply;
    try {
        reply = co_await run(line.split(u' ', Qt::SkipEmptyParts));
    } catch (const std::exception& e) {
        reply = u"error "_s + QString::fromUtf8(e.what());
    }
    answer(reply);
    in.busy = false;
}

// Commands are handled one at a time, in the order they arrive.
void drainInput() {
    Instance& in = instance();
    while (!in.busy) {
        const qsizetype end = in.input.indexOf('\n');
        if (end < 0)
            return;
        const QString line = QString::fromUtf8(in.input.left(end)).trimmed();
        in.input.remove(0, end + 1);
        if (!line.isEmpty())
            handle(line);
    }
}

QCoro::Task<> start(BackendSettings settings) {
    Instance& in = instance();
    try {
        co_await SupabaseService::initialiseBackend(settings, createDefaultSessionStore());
        in.steps = std::make_unique<DesktopStartupSteps>(TranslationSettings::instance(), defaultPreferencePaths());
        const QStringList arguments{u"-v"_s};
        in.container = co_await bootstrapApp(arguments, *in.steps, [](const LogRecord& r) {
            std::fputs((formatLogRecord(r) + u'\n').toUtf8().constData(), stderr);
        });
        in.effects = std::make_unique<AppSettingsEffects>(TranslationSettings::instance());
        in.container->setOverride(appSettingsEffectsProvider, in.effects.get());
        in.prompts = in.container->read(promptsProvider);
        in.sync = in.container->read(syncProvider);
        in.service = in.steps->syncService();
        in.busy = false;
        answer(u"ready"_s);
    } catch (const std::exception& e) {
        answer(u"error "_s + QString::fromUtf8(e.what()));
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"LanternWise"_s);
    QCommandLineParser parser;
    const QCommandLineOption backendOption(u"backend"_s, u"Backend address."_s, u"url"_s);
    const QCommandLineOption keyOption(u"key"_s, u"Publishable key."_s, u"key"_s);
    parser.addOptions({backendOption, keyOption});
    parser.process(app);
    BackendSettings settings;
    settings.projectUrl = parser.value(backendOption);
    settings.publishableKey = parser.value(keyOption);
    settings.syncEndpoint = settings.projectUrl;

    QSocketNotifier stdinReady(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinReady, &QSocketNotifier::activated, &app, [&stdinReady] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            stdinReady.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        instance().input.append(buffer, n);
        drainInput();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, drainInput);
    poll.start(20);
    start(settings);
    return QCoreApplication::exec();
}
