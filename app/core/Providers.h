// SPDX-License-Identifier: MIT
#pragma once

#include "app/core/Container.h"

#include <QStringList>

#include <optional>

namespace lw {

class PersistenceService;
class PowerSyncService;
class SettingsNotifier;
class AppSettingsEffects;
class WindowService;
class WindowWatcher;
class ExternalOpener;
class AppDatabase;
class StatePreferences;
class SampleCatalog;
class CategoriesProvider;
class PromptsProvider;
class SyncProvider;
class AccountScreens;
class AuthSheets;
struct LibraryContext;
struct SettingsPageContext;

// The four start-up overrides of the state container.
inline const Slot<PersistenceService*> persistenceProvider{
    QStringLiteral("persistenceProvider"), QStringLiteral("persistenceProvider not initialized"), {}, {}};
inline const Slot<PowerSyncService*> powerSyncServiceProvider{
    QStringLiteral("powerSyncServiceProvider"),
    QStringLiteral("powerSyncServiceProvider not initialized"),
    {},
    {}};
inline const Slot<QStringList> launchArgumentsProvider{
    QStringLiteral("launchArgumentsProvider"), {}, QStringList{}, {}};
// The system accent colour (ARGB) or none.
inline const Slot<std::optional<quint32>> accentColorProvider{
    QStringLiteral("accentColorProvider"), QStringLiteral("not initialized"), {}, {}};

// The settings holder, built on its first read from the persistence override and the
// settings follow-ups (which must be given first, see appSettingsEffectsProvider).
inline const Slot<AppSettingsEffects*> appSettingsEffectsProvider{
    QStringLiteral("appSettingsEffectsProvider"),
    QStringLiteral("appSettingsEffectsProvider not initialized"),
    {},
    {}};
extern const Slot<SettingsNotifier*> settingsProvider;

// The typed database over the sync service's database, the holders' view of the
// preferences, the sample catalogue (empty until the library pages give theirs) and the
// two data-model holders; each built on its first read.
extern const Slot<AppDatabase*> databaseProvider;
extern const Slot<StatePreferences*> statePreferencesProvider;
extern const Slot<const SampleCatalog*> sampleCatalogProvider;
extern const Slot<CategoriesProvider*> categoriesProvider;
extern const Slot<PromptsProvider*> promptsProvider;

// The sync status holder the pages watch, built on its first read over the sync service
// (which must be the application's own).
extern const Slot<SyncProvider*> syncProvider;

// The docked window's service and its watcher (withAutoHideSuppressed, the pin action),
// given once the window is set up.
inline const Slot<WindowService*> windowServiceProvider{
    QStringLiteral("windowServiceProvider"), QStringLiteral("windowServiceProvider not initialized"), {}, {}};
inline const Slot<WindowWatcher*> windowWatcherProvider{
    QStringLiteral("windowWatcherProvider"), QStringLiteral("windowWatcherProvider not initialized"), {}, {}};
// Links, file panels and AI services: everything that hands the focus to another window
// starts here, with auto-hide suppressed (the send page's URL launcher, too).
inline const Slot<ExternalOpener*> externalOpenerProvider{
    QStringLiteral("externalOpenerProvider"),
    QStringLiteral("externalOpenerProvider not initialized"),
    {},
    {}};

// What the pages read and write through, given by the start-up of the library and of the
// settings page, which outlive the views; null while there is none. The views' composition
// root reads them when it is built and hands them to the pages.
inline const Slot<LibraryContext*> libraryContextProvider{
    QStringLiteral("libraryContextProvider"), {}, std::optional<LibraryContext*>(nullptr), {}};
inline const Slot<SettingsPageContext*> settingsPageContextProvider{
    QStringLiteral("settingsPageContextProvider"), {}, std::optional<SettingsPageContext*>(nullptr), {}};
// The sign-in sheets the start-up's C++ callers wait on and the views show, given by the
// settings page's start-up.
inline const Slot<AuthSheets*> authSheetsProvider{
    QStringLiteral("authSheetsProvider"), {}, std::optional<AuthSheets*>(nullptr), {}};
inline const Slot<AccountScreens*> accountScreensProvider{
    QStringLiteral("accountScreensProvider"), {}, std::optional<AccountScreens*>(nullptr), {}};

} // namespace lw
