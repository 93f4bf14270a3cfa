// SPDX-License-Identifier: MIT
#pragma once

#include "controls/ShellHost.h"

namespace lw {

class ExternalOpener;
class SettingsNotifier;

// The shell's view of the application: the settings holder's language, start-up's
// first-run flag and the opener that keeps the docked window up while the browser opens.
// A null holder or opener: no stored language, no links.
class AppShellHost final : public ShellHost {
    Q_OBJECT

  public:
    AppShellHost(SettingsNotifier* settings, ExternalOpener* opener, QObject* parent = nullptr);

    [[nodiscard]] std::optional<AppLocale> storedLocale() const override;
    QCoro::Task<> changeLocale(std::optional<AppLocale> locale) override;
    [[nodiscard]] bool firstRun() const override;
    void endFirstRun() override;
    bool openUrl(const QString& url) override;

  private:
    SettingsNotifier* m_settings;
    ExternalOpener* m_opener;
};

} // namespace lw
