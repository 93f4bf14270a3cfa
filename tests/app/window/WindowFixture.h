// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/PersistenceService.h"
#include "app/preferences/PreferenceStore.h"
#include "app/preferences/SettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/window/WindowService.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/FakeScreenInfo.h"
#include "tests/support/FakeTimerSource.h"
#include "tests/support/FakeWindowManager.h"

#include <QTemporaryDir>

#include <memory>

namespace lw::test {

// One 1280×800 display without panels, a window 480 wide docked right and hidden, a
// preference file in a temporary directory, and a window service over fakes.
struct WindowFixture {
    QTemporaryDir dir;
    FakeWindowManager window;
    FakeScreenInfo screens;
    FakeTimerSource timers;
    SettingsEffects effects;
    std::unique_ptr<PersistenceService> persistence;
    std::unique_ptr<SettingsNotifier> settings;
    std::unique_ptr<WindowService> service;

    WindowFixture() {
        screens.all = {FakeScreenInfo::display({1280, 800}, {0, 0, 1280, 800})};
        window.rect = QRectF(800, 0, 480, 800);
        persistence = openPersistence();
        settings = std::make_unique<SettingsNotifier>(*persistence, effects);
        service = std::make_unique<WindowService>(window, screens, *persistence, timers);
        service->setSettings(settings.get());
    }

    [[nodiscard]] QString prefsPath() const { return dir.filePath(QStringLiteral("preferences.json")); }

    // A fresh service over the same preference file, as at the next start.
    [[nodiscard]] std::unique_ptr<PersistenceService> openPersistence() const {
        auto store = std::make_unique<PreferenceStore>(prefsPath());
        store->open();
        return std::make_unique<PersistenceService>(std::move(store), [] { return true; });
    }

    // Moves the clock in 16 ms steps until `ms` have passed.
    void run(int ms) {
        for (int passed = 0; passed < ms; passed += 16)
            timers.advance(std::min(16, ms - passed));
    }
};

} // namespace lw::test
