// SPDX-License-Identifier: MIT
#include "app/core/Providers.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"

namespace lw {

// Created once, on the first read, and kept for the rest of the process.
const Slot<SettingsNotifier*> settingsProvider{
    QStringLiteral("settingsProvider"), {}, {}, [](Container& container) -> SettingsNotifier* {
        return container.adopt(new SettingsNotifier(*container.read(persistenceProvider),
                                                    *container.read(appSettingsEffectsProvider)));
    }};

} // namespace lw
