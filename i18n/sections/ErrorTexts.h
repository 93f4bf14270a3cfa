// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// Error toasts.
class ErrorTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // The argument name "service" has to match the name the catalogue message uses, so change the
    // two together.
    [[nodiscard]] QString unableToOpen(const QString& service) const {
        return format(QStringLiteral("sendUnableToOpen"), {{QStringLiteral("service"), service}});
    }
    // Takes the hotkey as display text and hands it on unchanged.
    [[nodiscard]] QString failedToRegister(const QString& hotkey) const {
        return format(QStringLiteral("settingsHotkeyRegisterFailed"), {{QStringLiteral("hotkey"), hotkey}});
    }
    // This message takes no arguments, hence text() and not format().
    [[nodiscard]] QString startupUpdateFailed() const {
        return text(QStringLiteral("settingsStartupUpdateFailed"));
    }
};

} // namespace lw
