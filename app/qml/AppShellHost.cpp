// SPDX-License-Identifier: MIT
#include "app/qml/AppShellHost.h"

#include "app/core/ProcessFlags.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/window/ExternalOpener.h"

namespace lw {

// Passes the shell's requests on to the settings notifier, the process-wide flags and the link
// opener, and owns none of them. The notifier reports every kind of settings change, so the two
// records' locales are compared and only a real difference is signalled.
AppShellHost::AppShellHost(SettingsNotifier* settings, ExternalOpener* opener, QObject* parent)
    : ShellHost(parent), m_settings(settings), m_opener(opener) {
    if (m_settings)
        connect(m_settings, &SettingsNotifier::changed, this,
                [this](const SettingsState& prev, const SettingsState& next) {
                    if (prev.locale != next.locale)
                        Q_EMIT storedLocaleChanged();
                });
}

std::optional<AppLocale> AppShellHost::storedLocale() const {
    return m_settings ? m_settings->state().locale : std::nullopt;
}

QCoro::Task<> AppShellHost::changeLocale(std::optional<AppLocale> locale) {
    // Finishes once the notifier has stored the locale. A failed write throws through to the
    // caller.
    if (m_settings)
        co_await m_settings->changeLocaleSetting(locale);
}

bool AppShellHost::firstRun() const {
    return processFlags().isFirstRun;
}

void AppShellHost::endFirstRun() {
    processFlags().isFirstRun = false;
}

bool AppShellHost::openUrl(const QString& url) {
    if (!m_opener)
        return false;
    // Opening is not waited for: true means only that the opener was given the address.
    m_opener->openUrlDetached(url);
    return true;
}

} // namespace lw
