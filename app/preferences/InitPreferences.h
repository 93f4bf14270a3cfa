// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lw {

class LanguageControl;
class PersistenceService;

struct PreferencePaths {
    QString storeFile;      // the preference file
    QString deviceIdBackup; // the copy of the device id, outside the preference file
};

// Under the application's XDG directories: $XDG_CONFIG_HOME/LanternWise/preferences.json
// and $XDG_DATA_HOME/LanternWise/device_id.
[[nodiscard]] PreferencePaths defaultPreferencePaths();

// The application-support directory (created when missing); throws when there is none.
[[nodiscard]] QString appSupportDirectoryPath();

// Opens the store, applies the stored or device language, handles the first run and the
// device id. A corrupt preference file is moved aside with a warning and the store starts
// empty; the device id then comes back from its copy.
QCoro::Task<std::unique_ptr<PersistenceService>> initPreferences(LanguageControl& language,
                                                                 PreferencePaths paths);

} // namespace lw
