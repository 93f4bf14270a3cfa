// SPDX-License-Identifier: MIT
#include "i18n/locale/TranslationFileExport.h"

#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// The device is not asked here: an unset setting gives English even while the interface shows
// another language.
AppLocale TranslationFileExport::exportedLocale(std::optional<AppLocale> setting) {
    return setting.value_or(AppLocale::en);
}

QString TranslationFileExport::suggestedFileName(const QString& appName, std::optional<AppLocale> setting) {
    return appName + u" ("_s + appLocaleTag(exportedLocale(setting)) + u").json"_s;
}

bool TranslationFileExport::exportTo(const TranslationSource& source, std::optional<AppLocale> setting,
                                     const QString& destination) {
    QString error;
    const auto bytes = source.read(exportedLocale(setting), &error);
    // The text in `error` goes no further; the caller sees only false. The destination has not
    // been opened yet, so a file already there keeps its contents.
    if (!bytes) {
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the destination only in
    // commit(), so a failure midway leaves the old file whole.
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly)) {
        throw TranslationExportError(file.errorString());
    }
    if (file.write(*bytes) != bytes->size()) {
        // Read before cancelWriting(), so the exception carries the reason of the failed write
        // itself.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw TranslationExportError(reason);
    }
    if (!file.commit()) {
        throw TranslationExportError(file.errorString());
    }
    return true;
}

} // namespace lw
