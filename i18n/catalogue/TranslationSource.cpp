// SPDX-License-Identifier: MIT
#include "i18n/catalogue/TranslationSource.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Reads a locale's language file from the program's Qt resources: the locale's tag alone forms the
// path, so zhHans reads ":/assets/i18n/zh-Hans.json", and a failed open gives no bytes.
QString ResourceTranslationSource::resourcePath(AppLocale locale) {
    return u":/assets/i18n/"_s + appLocaleTag(locale) + u".json"_s;
}

std::optional<QByteArray> ResourceTranslationSource::read(AppLocale locale, QString* error) const {
    QFile file(resourcePath(locale));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace lw
