// SPDX-License-Identifier: MIT
#include "library/LibraryFiles.h"

#include "engine/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace lw {

QByteArray readImportFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw AppError(u"The file to import does not exist"_s);
    if (info.size() > limit)
        throw AppError(u"The file to import is larger than %1 bytes"_s.arg(limit));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(u"The file to import cannot be opened: %1"_s.arg(file.errorString()));
    // The size may have grown since it was checked: read at most one byte past the limit.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw AppError(u"The file to import is larger than %1 bytes"_s.arg(limit));
    if (file.error() != QFileDevice::NoError)
        throw AppError(u"The file to import cannot be read: %1"_s.arg(file.errorString()));
    return bytes;
}

void writeExportFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file size limit) shows in the
    // count written here rather than vanishing in a buffer flushed by commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(u"The export file cannot be created: %1"_s.arg(file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(u"The export file cannot be written: %1"_s.arg(reason));
    }
    if (!file.commit())
        throw AppError(u"The export file cannot be saved: %1"_s.arg(file.errorString()));
}

} // namespace lw
