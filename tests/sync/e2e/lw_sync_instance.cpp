// SPDX-License-Identifier: MIT
// One application instance for the end-to-end sync tests: the App library's own start-up
// (preferences, backend client and session store, sync service, state holders) against
// the backend named on the command line, driven by line commands on standard input:
//   signin EMAIL PASSWORD | save ID TITLE | savemany PREFIX COUNT | titles | count
//   status | oplog | offline | syncnow | quit
//   edit ID title|text|category VALUE | reorder ID PLACE | trash ID | restore ID
//   purge ID | rows | refresh | toasts
//   clock SECONDS [unlearned] | addsample ID INDEX | category ID NAME | reimport | signout
//   wipe | defaultcategory ID | expire
// The editing commands answer with the changes they wrote, as a JSON array of
// {"id", "field", "value"} (field "purged" for a permanent deletion, "put" for a row
// written whole, "wiped" for the deletion of all data); "rows" answers with every
// prompt row of the sync database as a JSON array. "refresh" refreshes the session now;
// "toasts" answers with the toasts the settings' start-up showed, one "|"-separated
// list. "clock" sets this device's clock SECONDS off the real time (the write clock's
// wall clock; with "unlearned" the write clock also forgets the server's time, as a
// restart after the clock was set does until the server answers); "expire" deletes
// the trash older than 30 days as a start does; "addsample" saves a copy of the INDEXth sample prompt;
// "reimport" imports an export of the library (replacing it, as "Import data" does); "signout" signs out as
// the settings page does (unsent changes get their bounded chance first); "wipe" is "Delete all data → Data
// only"; "defaultcategory" names the category new prompts go to ("c1" until then).
// --clock-offset SECONDS sets this device's clock that far off the right time.
// Each command is answered by one line starting with "ok" or "error". Log records go to
// standard error.
#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/preferences/InitPreferences.h"
#include "app/settings/SettingsStartup.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DesktopStartupSteps.h"
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/ImportWrite.h"
#include "data/state/PromptActions.h"
#include "data/state/PromptsProvider.h"
#include "data/state/StatePreferences.h"
#include "db/SyncDatabase.h"
#include "db/WriteClock.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/HomeServices.h"
#include "library/SampleCatalogue.h"
#include "library/rules/ExportFormat.h"
#include "library/rules/ImportParser.h"
#include "library/rules/TrashRules.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/AccountSwitch.h"
#include "sync/service/OnlineDataDeletion.h"
#include "sync/service/SyncProvider.h"
#include "sync/ui/AccountSignOut.h"

#include <QCommandLineParser>
#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// The toasts the application shows, kept for the "toasts" command.
class ShownToasts final : public HomeMessages {
  public:
    void showToast(const QString& text, std::optional<Action>) override { shown.append(text); }
    void showErrorToast(const QString& text, std::optional<Action>) override { shown.append(text); }
    void showProgressToast(const QString& text, double) override { shown.append(text); }
    void hideToast() override {}
    QStringList shown;
};

struct Instance {
    std::unique_ptr<DesktopStartupSteps> steps;
    ShownToasts toasts;
    std::unique_ptr<SettingsStartup> settingsStartup;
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

QString& defaultCategory() {
    static QString id = u"c1"_s;
    return id;
}

PromptEntry entry(const QString& id, const QString& title) {
    return PromptEntry{id, id, title, u"Prompt of "_s + id, defaultCategory(), nowUtc(), std::nullopt};
}

// The columns of a prompt that users change, as the sync database holds them.
const QStringList& editedFields() {
    static const QStringList fields{u"title"_s, u"prompt"_s, u"category_id"_s, u"sort_order"_s, u"trashed"_s};
    return fields;
}

QCoro::Task<QHash<QString, QVariantMap>> promptRows() {
    const QueryResult rows = co_await instance().service->syncDatabase().getAll(
        u"SELECT id, origin_id, title, prompt, category_id, sort_order, deleted_at IS NOT NULL AS trashed, "
        u"updated_at "
        u"FROM prompt_entries"_s);
    QHash<QString, QVariantMap> byId;
    for (const QVariantMap& row : rows.rowMaps())
        byId.insert(row.value(u"id"_s).toString(), row);
    co_return byId;
}

QJsonValue jsonOf(const QVariant& value) {
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return value.toString();
}

// The shown prompt list, once it agrees with the database: an action picks its prompts
// from it, and one picked from a list that a download has overtaken would write back
// what it shows.
QCoro::Task<QList<PromptEntry>> currentPrompts() {
    Instance& in = instance();
    for (int attempt = 0; attempt < 250; ++attempt) {
        const QHash<QString, QVariantMap> rows = co_await promptRows();
        const QList<PromptEntry>& shown = in.prompts->state().prompts;
        bool same = shown.size() == rows.size();
        for (const PromptEntry& prompt : shown) {
            const QVariantMap row = rows.value(prompt.id);
            // A sample copy shows the sample's texts and stores none.
            const bool sampleCopy = row.value(u"origin_id"_s).toString().startsWith(u"sample:"_s);
            same = same && (sampleCopy || row.value(u"title"_s).toString() == prompt.title) &&
                   (sampleCopy || row.value(u"prompt"_s).toString() == prompt.prompt) &&
                   row.value(u"category_id"_s).toString() == prompt.categoryId &&
                   row.value(u"trashed"_s).toLongLong() == (prompt.whenDeleted ? 1 : 0);
        }
        if (same)
            co_return shown;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the prompt list does not follow the database");
}

std::optional<PromptEntry> promptOf(const QList<PromptEntry>& prompts, const QString& id) {
    for (const PromptEntry& prompt : prompts) {
        if (prompt.id == id)
            return prompt;
    }
    return std::nullopt;
}

// What this device wrote between two reads: the changed fields of rows it stamped after
// `since`, and the rows that are gone.
// `onlyField`, when given, is the one field the command changed: a sample copy's texts
// that an edit stores along with it are not a change the user made.
QString changesBetween(const QHash<QString, QVariantMap>& before, const QHash<QString, QVariantMap>& after,
                       const QDateTime& since, const QString& onlyField = {}) {
    QJsonArray changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) {
            changes.append(QJsonObject{{"id", it.key()}, {"field", "purged"}});
            continue;
        }
        const QVariantMap& now = after[it.key()];
        // To the millisecond: "…:05.123456Z" -> "…:05.123Z".
        const QString text = now.value(u"updated_at"_s).toString();
        const QDateTime stamped = QDateTime::fromString(text.left(23) + u'Z', Qt::ISODateWithMs);
        if (now.value(u"updated_at"_s) == it->value(u"updated_at"_s) || stamped < since)
            continue;
        // An edit that turns a sample copy into a prompt of its own stores the sample's
        // texts it showed: reported as what the copy's empty texts stand for.
        const bool detached = it->value(u"origin_id"_s).toString().startsWith(u"sample:"_s) &&
                              !now.value(u"origin_id"_s).toString().startsWith(u"sample:"_s);
        for (const QString& field : editedFields()) {
            if (detached && field != onlyField && (field == u"title"_s || field == u"prompt"_s)) {
                changes.append(QJsonObject{{"id", it.key()},
                                           {"field", field},
                                           {"value", jsonOf(now.value(field))},
                                           {"sample", true}});
                continue;
            }
            if (!onlyField.isEmpty() && field != onlyField)
                continue;
            if (now.value(field) != it->value(field))
                changes.append(
                    QJsonObject{{"id", it.key()}, {"field", field}, {"value", jsonOf(now.value(field))}});
        }
    }
    return u"ok "_s + QString::fromUtf8(QJsonDocument(changes).toJson(QJsonDocument::Compact));
}

// Made outside the coroutines: GCC 12 mishandles lambdas with captures made inside a
// coroutine body.
PromptPredicate onlyPrompt(const QString& id) {
    return [id](const PromptEntry& p) { return p.id == id; };
}

QCoro::Task<> edit(const QString& id, const QString& field, const QString& value) {
    Instance& in = instance();
    const std::optional<PromptEntry> prompt = promptOf(co_await currentPrompts(), id);
    if (!prompt || prompt->whenDeleted)
        co_return;
    PromptEntry edited = *prompt;
    if (field == u"title"_s)
        edited.title = value;
    else if (field == u"text"_s)
        edited.prompt = value;
    else
        edited.categoryId = value;
    // Named, not a temporary: GCC 12 destroys a temporary argument of an awaited call twice.
    SavePromptAction action{edited, false, true, false};
    co_await in.prompts->dispatch(std::move(action));
}

// Moves the live prompt `id` to `place` among the live prompts in list order.
QCoro::Task<> reorder(const QString& id, int place) {
    Instance& in = instance();
    QStringList ids;
    for (const PromptEntry& prompt : co_await currentPrompts()) {
        if (!prompt.whenDeleted && prompt.id != id)
            ids.append(prompt.id);
    }
    const std::optional<PromptEntry> prompt = promptOf(in.prompts->state().prompts, id);
    if (!prompt || prompt->whenDeleted)
        co_return;
    ids.insert(std::clamp<qsizetype>(place, 0, ids.size()), id);
    ReorderPromptsAction action{ids};
    co_await in.prompts->dispatch(std::move(action));
}

QCoro::Task<> trash(const QString& id, bool toTrash) {
    Instance& in = instance();
    const std::optional<PromptEntry> prompt = promptOf(co_await currentPrompts(), id);
    if (!prompt || prompt->whenDeleted.has_value() == toTrash)
        co_return;
    const std::optional<DateTime> time = toTrash ? std::optional<DateTime>(nowUtc()) : std::nullopt;
    TrashPromptsAction action{onlyPrompt(id), time};
    co_await in.prompts->dispatch(std::move(action));
}

QCoro::Task<> purge(const QString& id) {
    Instance& in = instance();
    const std::optional<PromptEntry> prompt = promptOf(co_await currentPrompts(), id);
    if (!prompt || !prompt->whenDeleted)
        co_return;
    PurgePromptsAction action{onlyPrompt(id)};
    co_await in.prompts->dispatch(std::move(action));
}

QCoro::Task<QString> editing(QStringList words) {
    const QString command = words.value(0);
    const QString id = words.value(1);
    const QHash<QString, QVariantMap> before = co_await promptRows();
    const QDateTime since = nowUtc().toQDateTime().addMSecs(-1);
    QString onlyField;
    if (command == u"edit"_s) {
        const QString field = words.value(2);
        onlyField = field == u"title"_s ? u"title"_s : field == u"text"_s ? u"prompt"_s : u"category_id"_s;
        co_await edit(id, field, words.mid(3).join(u' '));
    } else if (command == u"reorder"_s)
        co_await reorder(id, words.value(2).toInt());
    else if (command == u"trash"_s || command == u"restore"_s)
        co_await trash(id, command == u"trash"_s);
    else
        co_await purge(id);
    co_return changesBetween(before, co_await promptRows(), since, onlyField);
}

// Every field of every row after a write that wrote them all, and the rows it removed.
QString everythingWritten(const QHash<QString, QVariantMap>& before,
                          const QHash<QString, QVariantMap>& after) {
    QJsonArray changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changes.append(QJsonObject{{"id", it.key()}, {"field", "purged"}});
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        changes.append(QJsonObject{{"id", it.key()}, {"field", "put"}});
        for (const QString& field : editedFields())
            changes.append(
                QJsonObject{{"id", it.key()}, {"field", field}, {"value", jsonOf(it->value(field))}});
    }
    return u"ok "_s + QString::fromUtf8(QJsonDocument(changes).toJson(QJsonDocument::Compact));
}

// Made outside the coroutines: GCC 12 mishandles capturing lambdas made inside one.
std::function<QCoro::Task<>(DatabaseSession&)> importBody(const SampleCatalog* catalog, ImportData data,
                                                          QString deviceId, QString userId) {
    return [catalog, data = std::move(data), deviceId = std::move(deviceId),
            userId = std::move(userId)](DatabaseSession& session) {
        return writeImportedRows(session, *catalog, data.categories, data.prompts, true, deviceId, userId,
                                 nowUtc());
    };
}

// The library exported and imported again, as "Export data" then "Import data" of the
// same file do.
QCoro::Task<QString> reimport() {
    Instance& in = instance();
    const QHash<QString, QVariantMap> before = co_await promptRows();
    CategoriesProvider* categories = in.container->read(categoriesProvider);
    const QList<PromptEntry> prompts = co_await currentPrompts();
    const QByteArray file = exportJson(categories->state().categories, prompts, nowUtc());
    ImportData data = parseImportData(file);
    StatePreferences* preferences = in.container->read(statePreferencesProvider);
    auto body = importBody(&categories->catalog(), std::move(data), preferences->getOrCreateDeviceId(),
                           preferences->getOrCreateActiveUserId());
    co_await in.container->read(databaseProvider)->transaction(std::move(body));
    co_return everythingWritten(before, co_await promptRows());
}

// This device's clock, `offset` microseconds off the real time.
void setClockOffset(qint64 offset) {
    WriteClock::instance().setWall(
        [offset] { return DateTime::currentUtc().microsecondsSinceEpoch() + offset; });
}

// The same, and what the write clock learned of the server's time is forgotten.
void setUnlearnedClockOffset(qint64 offset) {
    WriteClock::instance().setSources(
        [offset] { return DateTime::currentUtc().microsecondsSinceEpoch() + offset; },
        [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        });
}

// The start's purge of the trash older than 30 days. Built outside the coroutine: GCC 12
// mishandles capturing lambdas made inside one.
PurgePromptsAction expiredTrash(DateTime cutoff) {
    return PurgePromptsAction{[cutoff](const PromptEntry& p) { return isExpiredTrash(p, cutoff); }};
}

QCoro::Task<> expireTrash() {
    PurgePromptsAction action = expiredTrash(trashCutoff(nowUtc()));
    co_await instance().prompts->dispatch(std::move(action));
}

OnlineDataDeletion::Steps deletionSteps(AccountPowerSyncService* service) {
    OnlineDataDeletion::Steps steps;
    steps.stopSync = [service] { return service->stopSync(); };
    steps.connectIfPossible = [service] { return service->connectIfPossible(); };
    return steps;
}

QCoro::Task<QString> wipe() {
    Instance& in = instance();
    OnlineDataDeletion deletion(*in.service, in.service->backend(), deletionSteps(in.service));
    co_await deletion.deleteOnlineData(false);
    co_return u"ok [{\"field\":\"wiped\"}]"_s;
}

QCoro::Task<> addSample(QString id, int index) {
    Instance& in = instance();
    QList<SamplePrompt> samples;
    for (const SampleCategory& category :
         buildSampleCatalogue(*TranslationSettings::instance().currentTranslations()))
        samples.append(category.prompts);
    const SamplePrompt& sample = samples.at(index % samples.size());
    PromptEntry copy{id, sample.id, sample.title, sample.prompt, defaultCategory(), nowUtc(), std::nullopt};
    SavePromptAction action{copy, false, true, false};
    co_await in.prompts->dispatch(std::move(action));
}

QCoro::Task<QString> run(QStringList words) {
    Instance& in = instance();
    const QString command = words.value(0);
    if (command == u"signin"_s) {
        QString email = words.value(1);
        QString password = words.value(2);
        co_await in.steps->backend().client()->signInWithPassword(email, password);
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
            action.prompts.append(
                entry(words.value(1) + QString::number(i), u"Title "_s + QString::number(i)));
        co_await in.prompts->dispatch(std::move(action));
        co_return u"ok"_s;
    }
    if (command == u"edit"_s || command == u"reorder"_s || command == u"trash"_s || command == u"restore"_s ||
        command == u"purge"_s)
        co_return co_await editing(words);
    if (command == u"clock"_s) {
        const qint64 offset = words.value(1).toLongLong() * 1'000'000;
        if (words.value(2) == u"unlearned"_s)
            setUnlearnedClockOffset(offset);
        else
            setClockOffset(offset);
        co_return u"ok"_s;
    }
    if (command == u"expire"_s) {
        co_await expireTrash();
        co_return u"ok"_s;
    }
    if (command == u"addsample"_s) {
        co_await addSample(words.value(1), words.value(2).toInt());
        co_return u"ok"_s;
    }
    if (command == u"defaultcategory"_s) {
        defaultCategory() = words.value(1);
        co_return u"ok"_s;
    }
    if (command == u"category"_s) {
        PromptCategory category{words.value(1), words.value(1), words.mid(2).join(u' '),
                                0x2196F3,       0xF03EA,        std::nullopt};
        UpsertCategoryAction action{category, false, false};
        co_await in.container->read(categoriesProvider)->dispatch(std::move(action));
        co_return u"ok"_s;
    }
    if (command == u"reimport"_s)
        co_return co_await reimport();
    if (command == u"wipe"_s)
        co_return co_await wipe();
    if (command == u"signout"_s) {
        co_await in.service->accountSwitch().beforeSignOut();
        co_await signOutOfThisDevice(in.steps->backend());
        co_return u"ok"_s;
    }
    if (command == u"rows"_s) {
        QJsonArray rows;
        const QueryResult result = co_await in.service->syncDatabase().getAll(
            u"SELECT id, title, prompt, category_id, sort_order, deleted_at IS NOT NULL AS trashed FROM prompt_entries ORDER BY id"_s);
        for (const QVariantMap& row : result.rowMaps()) {
            QJsonObject object;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                object.insert(it.key(), jsonOf(it.value()));
            rows.append(object);
        }
        co_return u"ok "_s + QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    }
    if (command == u"refresh"_s) {
        try {
            co_await in.steps->backend().ensureFreshSession(true, true);
        } catch (const std::exception&) {
            // A refused refresh signs out; what the user is told is in the toasts.
        }
        co_return u"ok"_s;
    }
    if (command == u"toasts"_s)
        co_return u"ok "_s + in.toasts.shown.join(u'|');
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

// This device's own clock, as far off the right time as the test says.
SessionClock deviceClock(qint64 offsetSeconds) {
    return SessionClock(
        [offsetSeconds] { return QDateTime::currentMSecsSinceEpoch() + offsetSeconds * 1000; });
}

QCoro::Task<> start(BackendSettings settings, qint64 clockOffsetSeconds) {
    Instance& in = instance();
    try {
        SessionClock clock = deviceClock(clockOffsetSeconds);
        in.steps =
            std::make_unique<DesktopStartupSteps>(TranslationSettings::instance(), defaultPreferencePaths());
        // This device's backend and clock, before the start-up's own (which then keeps them).
        co_await in.steps->backend().initialiseBackend(settings, createDefaultSessionStore(),
                                                       std::move(clock));
        const QStringList arguments{u"-v"_s};
        in.container = co_await bootstrapApp(arguments, *in.steps, [](const LogRecord& r) {
            std::fputs((formatLogRecord(r) + u'\n').toUtf8().constData(), stderr);
        });
        in.effects = std::make_unique<AppSettingsEffects>(TranslationSettings::instance());
        in.container->setOverride(appSettingsEffectsProvider, in.effects.get());
        // The settings' start-up, as the application makes it (no desktop services here):
        // it also shows what the account tells the user.
        in.settingsStartup =
            std::make_unique<SettingsStartup>(*in.container, in.toasts, nullptr, nullptr, nullptr);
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
    const QCommandLineOption clockOption(
        u"clock-offset"_s, u"How far this device's clock is off, in seconds."_s, u"seconds"_s, u"0"_s);
    parser.addOptions({backendOption, keyOption, clockOption});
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
    start(settings, parser.value(clockOption).toLongLong());
    return QCoreApplication::exec();
}
