// SPDX-License-Identifier: MIT
#pragma once

#include "data/NowUtc.h"
#include "engine/time/DateTime.h"
#include "library/HomeServices.h"

#include <functional>

namespace lw {

class AppDatabase;
class AppTranslations;
class BackendSession;
class CategoriesProvider;
class PowerSyncService;
class PromptsProvider;
class StatePreferences;

// Everything the library pages read and write through. The application builds one at
// start-up (the holders of the state container, its database, sync service and
// preferences, its backend session, and its shell adapters); the pages' controllers that
// the view creates take it from their QML engine's ServiceRegistry. Tests build their own.
struct LibraryContext {
    CategoriesProvider& categories;
    PromptsProvider& prompts;
    AppDatabase& database;
    PowerSyncService& sync;
    StatePreferences& preferences;
    HomeEnvironment& environment;
    HomeMessages& messages;
    // The texts of the current language, read when a message is built.
    std::function<const AppTranslations&()> texts;
    // Now in UTC.
    std::function<DateTime()> now = [] { return nowUtc(); };
    // The backend session; none reads as nobody signed in.
    BackendSession* backend = nullptr;
};

} // namespace lw
