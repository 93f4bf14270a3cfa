// SPDX-License-Identifier: MIT
#include "app/preferences/InitPreferences.h"

#include "app/core/ProcessFlags.h"
#include "app/preferences/LanguageControl.h"
#include "app/preferences/PersistenceService.h"
#include "app/preferences/PreferenceKeys.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QDir>
#include <QStandardPaths>

namespace lw {

namespace {
const Logger kInitPreferencesLog{QStringLiteral("PersistenceService")};

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
std::function<bool()> leftToRightOf(const LanguageControl& language) {
    return [&language] { return language.isLeftToRightLocale(); };
}
} // namespace

PreferencePaths defaultPreferencePaths() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return {config + QStringLiteral("/preferences.json"), data + QStringLiteral("/device_id")};
}

QString appSupportDirectoryPath() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        throw StateError(QStringLiteral("The platform reports no application support directory"));
    if (!QDir().mkpath(path))
        throw StateError(QStringLiteral("Cannot create the application support directory %1").arg(path));
    return path;
}

QCoro::Task<std::unique_ptr<PersistenceService>> initPreferences(LanguageControl& language,
                                                                 PreferencePaths paths) {
    auto store = std::make_unique<PreferenceStore>(paths.storeFile);
    try {
        const PreferenceStore::OpenReport report = store->open();
        if (report.recoveredFromCorruptFile)
            kInitPreferencesLog.warning(
                QStringLiteral("The preference file could not be read; it was moved to %1 and the "
                               "preferences start from their defaults")
                    .arg(report.setAsidePath),
                report.problem);
        for (const auto& [key, problem] : report.droppedKeys)
            kInitPreferencesLog.warning(
                QStringLiteral("The preference \"%1\" could not be read and was left out; the file as it "
                               "was is kept as %2")
                    .arg(key, report.setAsidePath),
                problem);
    } catch (const std::exception& e) {
        throw StateError(QStringLiteral("Failed to initialize the preference store: ") + errorText(e));
    }

    auto service =
        std::make_unique<PersistenceService>(std::move(store), leftToRightOf(language), paths.deviceIdBackup);
    PreferenceStore& prefs = service->store();

    if (const auto tag = prefs.getString(prefkeys::locale))
        co_await language.setLocaleFromTag(*tag);
    else
        co_await language.useDeviceLocale();

    if (!prefs.contains(prefkeys::version)) {
        processFlags().isFirstRun = true;
        co_await prefs.set(prefkeys::version, qint64{1});
        co_await prefs.set(prefkeys::primaryColor, static_cast<qint64>(prefkeys::defaultAccentColor));
    }

    if (!prefs.contains(prefkeys::deviceId)) {
        // A lost preference file must not orphan the rows of this device: take the id
        // back from its copy before inventing a new one.
        const std::optional<QString> kept = service->readDeviceIdBackup();
        if (kept)
            kInitPreferencesLog.info(QStringLiteral("Restored the device id from its copy"));
        co_await prefs.set(prefkeys::deviceId, kept.value_or(newUuidV4()));
    }
    if (const auto id = prefs.getString(prefkeys::deviceId); id && !id->isEmpty())
        service->backUpDeviceId(*id);

    (void)appSupportDirectoryPath();
    co_return service;
}

} // namespace lw
