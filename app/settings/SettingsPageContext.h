// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

class HomeMessages;
class HotkeyHelper;
class LocalDataDeletion;
class SettingsAccount;
class SettingsNotifier;
class SettingsPlatform;
class TranslationSettings;
class TranslationSource;

// Everything the settings pages read and write through. The application builds one at
// start-up; the controllers the view creates take it from their QML engine's
// ServiceRegistry. Tests build their own.
struct SettingsPageContext {
    SettingsNotifier& settings;
    SettingsAccount& account;
    SettingsPlatform& platform;
    HomeMessages& messages;
    LocalDataDeletion& localData;
    TranslationSettings& translations;
    const TranslationSource& translationFiles;
    // The registered show/hide hotkey, for the trigger a desktop reports; none in tests
    // and where there is no desktop integration.
    HotkeyHelper* hotkeys = nullptr;
};

} // namespace lw
