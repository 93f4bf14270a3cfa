// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/locale/AppLocale.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lw {

// Where the bytes of a locale's language file come from. The locale is the only
// input: a file name is always derived from an AppLocale value, never from a stored text.
class TranslationSource {
  public:
    TranslationSource() = default;
    virtual ~TranslationSource() = default;
    TranslationSource(const TranslationSource&) = delete;
    TranslationSource& operator=(const TranslationSource&) = delete;

    // The file's bytes, or none with `error` set when it cannot be read.
    [[nodiscard]] virtual std::optional<QByteArray> read(AppLocale locale, QString* error) const = 0;
};

// The language files compiled into the program, ":/assets/i18n/<tag>.json".
class ResourceTranslationSource final : public TranslationSource {
  public:
    [[nodiscard]] static QString resourcePath(AppLocale locale);
    [[nodiscard]] std::optional<QByteArray> read(AppLocale locale, QString* error) const override;
};

} // namespace lw
