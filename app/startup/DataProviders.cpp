// SPDX-License-Identifier: MIT
#include "app/core/Providers.h"
#include "app/preferences/PersistenceStatePreferences.h"
#include "app/preferences/SettingsNotifier.h"
#include "data/AppDatabase.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "data/state/SampleCatalog.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/SampleCatalogue.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/SyncProvider.h"

namespace lw {

// All of these are created once, on their first read, and belong to the container: they
// go when stopApp empties it.

const Slot<AppDatabase*> databaseProvider{
    QStringLiteral("databaseProvider"), {}, {}, [](Container& container) -> AppDatabase* {
        // The database works on the sync service's own database, so the power sync service has to
        // be overridden in the container before this is first read, as bootstrapApp does.
        return container.adopt(new AppDatabase(container.read(powerSyncServiceProvider)->syncDatabase()));
    }};

const Slot<StatePreferences*> statePreferencesProvider{
    QStringLiteral("statePreferencesProvider"), {}, {}, [](Container& container) -> StatePreferences* {
        // Categories and prompts both read this slot, so they share one preferences object over
        // the persistence service from start-up.
        return container.adopt(new PersistenceStatePreferences(*container.read(persistenceProvider)));
    }};

const Slot<const SampleCatalog*> sampleCatalogProvider{
    QStringLiteral("sampleCatalogProvider"), {}, {}, [](Container& container) -> const SampleCatalog* {
        // Linked rows show the catalogue in the language current at each look-up.
        return container.adopt(new TranslatedSampleCatalog(
            [] { return TranslationSettings::instance().currentTranslations(); }));
    }};

const Slot<CategoriesProvider*> categoriesProvider{
    QStringLiteral("categoriesProvider"), {}, {}, [](Container& container) -> CategoriesProvider* {
        // Reading the other slots here creates whatever does not exist yet, so nobody has to read
        // them in a particular order beforehand.
        auto* holder = container.adopt(new CategoriesProvider(
            *container.read(statePreferencesProvider), *container.read(databaseProvider),
            *container.read(powerSyncServiceProvider), *container.read(sampleCatalogProvider)));
        // Catalogue-linked categories show their names in the new language.
        QObject::connect(container.read(settingsProvider), &SettingsNotifier::changed, holder,
                         [holder](const SettingsState& previous, const SettingsState& next) {
                             // The signal reports every settings change with the state before and
                             // after. Comparing the locale keeps the remapping to language
                             // changes: switching newOnTop, for example, leaves both locales equal
                             // and the rows untouched.
                             if (previous.locale != next.locale)
                                 holder->remapCategoryRows();
                         });
        return holder;
    }};

const Slot<PromptsProvider*> promptsProvider{
    QStringLiteral("promptsProvider"), {}, {}, [](Container& container) -> PromptsProvider* {
        // Built from the same four slots as the categories, so both holders work on the same
        // database, preferences and sample catalogue.
        auto* holder = container.adopt(new PromptsProvider(
            *container.read(statePreferencesProvider), *container.read(databaseProvider),
            *container.read(powerSyncServiceProvider), *container.read(sampleCatalogProvider)));
        // The holder is the connection's context object: Qt drops the connection when the holder
        // is destroyed, so the captured pointer is not used after that. Slots run in the order
        // they were connected, so whether prompts or categories remap first depends on which
        // provider was read first.
        QObject::connect(container.read(settingsProvider), &SettingsNotifier::changed, holder,
                         [holder](const SettingsState& previous, const SettingsState& next) {
                             if (previous.locale != next.locale)
                                 holder->remapPromptRows();
                         });
        return holder;
    }};

const Slot<SyncProvider*> syncProvider{
    QStringLiteral("syncProvider"), {}, {}, [](Container& container) -> SyncProvider* {
        // The container knows the service only by its base type, while SyncProvider needs the
        // account-aware one. The cast gives null for a different service as well as for a null
        // pointer.
        auto* service = qobject_cast<AccountPowerSyncService*>(container.read(powerSyncServiceProvider));
        // Fails on the first read with a clear error instead of dereferencing null below.
        if (!service)
            throw StateError(QStringLiteral("syncProvider not initialized"));
        // The container owns the SyncProvider but not the service it refers to, which must outlive
        // it.
        return container.adopt(new SyncProvider(*service));
    }};

} // namespace lw
