// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace lw {

// What the preference start-up needs of the translations: applying the stored or the
// device language, and the writing direction of the language in effect.
class LanguageControl {
  public:
    virtual ~LanguageControl() = default;
    virtual QCoro::Task<void> setLocaleFromTag(QString tag) = 0;
    virtual QCoro::Task<void> useDeviceLocale() = 0;
    [[nodiscard]] virtual bool isLeftToRightLocale() const = 0;
};

} // namespace lw
