// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/catalogue/TranslationSource.h"
#include "i18n/locale/AppLocale.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace lw {

// Writing the exported file failed; what() and message() carry the system's reason.
class TranslationExportError : public std::runtime_error {
  public:
    explicit TranslationExportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    [[nodiscard]] const QString& message() const { return m_message; }

  private:
    QString m_message;
};

// The "Edit Translation" action without its dialog: the shipped file of the chosen
// language (English when the UI follows the system) copied byte for byte.
class TranslationFileExport {
  public:
    // The locale whose file is exported for a language setting (none: follow the system).
    [[nodiscard]] static AppLocale exportedLocale(std::optional<AppLocale> setting);
    // The product name, then " (" + tag + ").json": "LanternWise (zh-Hant).json".
    [[nodiscard]] static QString suggestedFileName(const QString& appName, std::optional<AppLocale> setting);

    // Copies the file to `destination`, replacing a file of that name as a whole.
    // Returns false when the shipped file cannot be read (nothing is written then);
    // throws TranslationExportError when writing fails.
    static bool exportTo(const TranslationSource& source, std::optional<AppLocale> setting,
                         const QString& destination);
};

} // namespace lw
