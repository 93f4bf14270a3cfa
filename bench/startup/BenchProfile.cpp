// SPDX-License-Identifier: MIT
#include "bench/startup/BenchProfile.h"

#include "data/AppDatabase.h"
#include "data/AppSchema.h"
#include "data/DatabaseFile.h"
#include "data/NowUtc.h"
#include "tests/support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <cstdio>
#include <stdexcept>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace lw::bench {

namespace {

// Lays out a throwaway home with configuration, data, cache, state and runtime folders, a
// preference file and a filled library database, and works out the environment that points a
// program at it. The constructor does the file work in a fixed order: folders first, because the
// later steps open files inside them, then the preferences, then the library. environment() writes
// nothing; it only names the same folders again, so the two lists of paths must stay in step. The
// device id below ties the data together: the preferences, its copy file and every seeded row
// carry it.
const QString kDeviceId = u"3f8e2a1c-5b7d-4e9f-a1c3-2d4e6f8a0b1c"_s;

QString dir(const QTemporaryDir& home, const QString& name) {
    return home.filePath(name);
}

} // namespace

BenchProfile::BenchProfile(int prompts, int categories) {
    if (!m_home.isValid())
        throw std::runtime_error("no temporary directory");
    // For a look at the profile afterwards (or to start the application on it by hand).
    if (!qEnvironmentVariableIsEmpty("LW_KEEP_HOME")) {
        // QTemporaryDir deletes its folder when m_home is destroyed, also when a later step of
        // this constructor throws, so this has to come first.
        m_home.setAutoRemove(false);
        std::fprintf(stderr, "bench_startup: the profile stays in %s\n", qPrintable(m_home.path()));
    }
    for (const QString& d :
         {u"config/LanternWise"_s, u"data/LanternWise"_s, u"cache"_s, u"state"_s, u"runtime"_s})
        QDir().mkpath(dir(m_home, d));
    // The XDG rules ask for a runtime directory that only its owner can enter, which is mode 0700.
    QFile::setPermissions(dir(m_home, u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writePreferences();
    seedLibrary(prompts, categories);
}

QStringList BenchProfile::environment(const QString& display) const {
    const QString home = m_home.path();
    // The result starts as a copy of the caller's variables; the removals and insertions below
    // touch only the names they list.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The benchmark's own marker and a session's bus and desktop, which would reach the
    // user's real session from the private X server.
    for (const QString& name : {u"LW_BENCH_PRIVATE_X"_s, u"DBUS_SESSION_BUS_ADDRESS"_s, u"WAYLAND_DISPLAY"_s,
                                u"XDG_SESSION_TYPE"_s, u"XAUTHORITY"_s})
        environment.remove(name);
    const std::pair<QString, QString> profile[] = {{u"HOME"_s, home},
                                                   {u"XDG_CONFIG_HOME"_s, home + u"/config"_s},
                                                   {u"XDG_DATA_HOME"_s, home + u"/data"_s},
                                                   {u"XDG_CACHE_HOME"_s, home + u"/cache"_s},
                                                   {u"XDG_STATE_HOME"_s, home + u"/state"_s},
                                                   {u"XDG_RUNTIME_DIR"_s, home + u"/runtime"_s},
                                                   {u"DISPLAY"_s, display},
                                                   {u"QT_QPA_PLATFORM"_s, u"xcb"_s},
                                                   {u"LC_ALL"_s, u"C.UTF-8"_s},
                                                   {u"LW_FRAME_TIMING"_s, u"1"_s}};
    // insert() replaces a value already present, so the caller's HOME or DISPLAY does not survive.
    for (const auto& [name, value] : profile)
        environment.insert(name, value);
    // PATH stays the caller's own; the fallback applies only when the variable is absent.
    if (!environment.contains(u"PATH"_s))
        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    // Gives NAME=value strings, the form ChildProcess hands to the new program as its environment.
    return environment.toStringList();
}

void BenchProfile::writePreferences() const {
    // What the first start and the welcome page leave behind, plus the edge trigger.
    QJsonObject prefs{{u"version"_s, 1},
                      {u"primary_color"_s, 4278228903LL},
                      {u"device_id"_s, kDeviceId},
                      {u"locale"_s, u"en"_s},
                      {u"edge_trigger"_s, true}};
    QFile file(dir(m_home, u"config/LanternWise/preferences.json"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(prefs).toJson()) < 0)
        throw std::runtime_error("cannot write the preference file");
    // The second copy is plain text ending in a newline and must hold the same id as the JSON.
    QFile backup(dir(m_home, u"data/LanternWise/device_id"_s));
    if (!backup.open(QIODevice::WriteOnly) || backup.write(kDeviceId.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write the device id copy");
}

// Builds all rows in memory and inserts them in one batch. With any prompts at all, categories
// must be at least 1, since the prompt loop takes a remainder by it.
void BenchProfile::seedLibrary(int prompts, int categories) const {
    const QString path =
        QDir(dir(m_home, u"data/LanternWise"_s)).filePath(QString::fromLatin1(databaseFileName));
    // AppDatabase is built on this object, so it is declared first and thus destroyed last.
    SyncDatabase sync(path, syncSchema(), syncDatabaseOptions());
    test::awaitTask(sync.open());
    AppDatabase db(sync);
    test::awaitTask(db.open());
    // One instant serves every row, so creation order cannot be told from the times; sortOrder
    // carries it.
    const DateTime now = nowUtc();
    QList<PromptCategoriesLocalCompanion> categoryRows;
    for (int c = 0; c < categories; ++c) {
        PromptCategoriesLocalCompanion row;
        // Ids count from 0 but visible names from 1: category-0 is shown as "Category 1".
        row.id = u"category-"_s + QString::number(c);
        row.userId = kDeviceId;
        row.originId = row.id;
        row.name = u"Category "_s + QString::number(c + 1);
        row.color = 0xF44336;
        row.icon = 983627;
        row.sortOrder = double(c);
        categoryRows.append(row.copyWithTimes(now, now));
    }
    QList<PromptEntriesLocalCompanion> promptRows;
    for (int i = 0; i < prompts; ++i) {
        PromptEntriesLocalCompanion row;
        row.id = u"prompt-"_s + QString::number(i);
        row.userId = kDeviceId;
        row.originId = row.id;
        // Prompts are dealt out in turn. With 50 categories, prompt-53 lands in category-3 and is
        // titled "Meeting summary 54".
        row.categoryId = u"category-"_s + QString::number(i % categories);
        row.title = u"Meeting summary "_s + QString::number(i + 1);
        row.prompt =
            u"Summarise the following notes of meeting "_s + QString::number(i + 1) +
            u" in {{count:number}} bullet points, then list the open questions and who owns them: {{notes:textarea}}"_s;
        row.sortOrder = double(i);
        promptRows.append(row.copyWithTimes(now, now));
    }
    // Categories go in ahead of the prompts that refer to them by categoryId.
    test::awaitTask(db.batch([&](Batch& batch) {
        for (const auto& row : categoryRows)
            batch.insert(row);
        for (const auto& row : promptRows)
            batch.insert(row);
    }));
}

} // namespace lw::bench
