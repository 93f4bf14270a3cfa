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
// preferences, its backend session, and its shell adapters) and publishes it with setCurrent(); the pages
// created by the view take it from there. Tests build their own.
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

    static void setCurrent(LibraryContext* context);
    [[nodiscard]] static LibraryContext* current();
    // The current context; stops the application (qFatal) when it has published none:
    // only constructors that QML runs ask, and nothing may unwind through the engine.
    [[nodiscard]] static LibraryContext& require();
};

} // namespace lw
