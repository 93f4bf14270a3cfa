// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/locale/AppLocale.h"

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace lw {

// What the shell pages read and change of the application outside the views: the stored
// interface language, the first run, the browser. The application implements it over its
// settings holder, start-up flags and opener (AppShellHost); a view loaded without
// start-up has none. Calls run on the UI thread.
class ShellHost : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ShellHost(const ShellHost&) = delete;
    ShellHost& operator=(const ShellHost&) = delete;

    // The stored interface language; none while the language follows the device.
    [[nodiscard]] virtual std::optional<AppLocale> storedLocale() const = 0;
    // Stores `locale` (none: follow the device) and switches the texts to it; throws
    // when it could not be stored.
    virtual QCoro::Task<> changeLocale(std::optional<AppLocale> locale) = 0;
    // True from a start with no stored preferences until the welcome page ends it.
    [[nodiscard]] virtual bool firstRun() const = 0;
    virtual void endFirstRun() = 0;
    // Opens `url` the desktop's way, keeping the window up meanwhile; false when nothing
    // can open it.
    virtual bool openUrl(const QString& url) = 0;

  Q_SIGNALS:
    void storedLocaleChanged();
};

} // namespace lw
