// SPDX-License-Identifier: MIT
#include "app/startup/DesktopStartupSteps.h"

#include "app/preferences/PersistenceService.h"
#include "i18n/locale/TranslationSettings.h"

namespace lw {

DesktopStartupSteps::DesktopStartupSteps(TranslationSettings& translations, PreferencePaths paths)
    : m_translations(translations), m_language(translations), m_paths(std::move(paths)) {}

DesktopStartupSteps::~DesktopStartupSteps() = default;

QCoro::Task<PersistenceService*> DesktopStartupSteps::initPreferences() {
    m_persistence = co_await lw::initPreferences(m_language, m_paths);
    co_return m_persistence.get();
}

QCoro::Task<PowerSyncService*> DesktopStartupSteps::createSyncService(PersistenceService&) {
    // The sync service and its database are created here once that subsystem exists.
    co_return nullptr;
}

QCoro::Task<void> DesktopStartupSteps::registerPluralRules() { co_await m_translations.installZeroOneOtherRules(); }

bool DesktopStartupSteps::isDesktop() const { return true; }

QCoro::Task<void> DesktopStartupSteps::initTray() { co_return; }

QCoro::Task<void> DesktopStartupSteps::initWindowManagement() { co_return; }

QCoro::Task<void> DesktopStartupSteps::applyInitialWindowGeometry(PersistenceService&) { co_return; }

QCoro::Task<std::optional<quint32>> DesktopStartupSteps::resolveSystemAccentColor() { co_return std::nullopt; }

} // namespace lw
