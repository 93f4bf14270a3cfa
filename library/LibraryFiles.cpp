// SPDX-License-Identifier: MIT
#include "library/LibraryFiles.h"

#include "engine/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace lw {

qint64 maxImportFileBytes() {
    constexpr qint64 mib = qint64(1) << 20;
    constexpr qint64 floor = 256 * mib;
    constexpr qint64 ceiling = 1024 * mib;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return floor;
    return std::clamp(qint64(pages) * qint64(pageSize) / 10, floor, ceiling);
}

ImportFileTooLarge::ImportFileTooLarge(qint64 limit)
    : AppError(u"The file to import is larger than %1 bytes"_s.arg(limit)), m_limit(limit) {}

QFileInfo checkImportFile(const QString& path, qint64 limit) {
    if (limit < 0)
        limit = maxImportFileBytes();
    QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw AppError(u"The file to import does not exist"_s);
    if (info.size() > limit)
        throw ImportFileTooLarge(limit);
    return info;
}

QByteArray readImportFile(const QString& path, qint64 limit) {
    if (limit < 0)
        limit = maxImportFileBytes();
    const QFileInfo info = checkImportFile(path, limit);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(u"The file to import cannot be opened: %1"_s.arg(file.errorString()));
    // The size may have grown since it was checked: read at most one byte past the limit.
    // The buffer starts at the size found plus that byte (a buffer of the whole limit
    // would cost a fresh allocation of the limit on every import) and grows only should
    // the file have grown.
    const qint64 cap = limit + 1;
    QByteArray bytes(qsizetype(std::min(info.size() + 1, cap)), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        const qint64 count = file.read(bytes.data() + filled, bytes.size() - filled);
        if (count <= 0)
            break;
        filled += count;
        if (filled < bytes.size())
            continue;
        if (filled >= cap)
            break;
        bytes.resize(qsizetype(std::min(cap, filled * 2)));
    }
    bytes.truncate(qsizetype(filled));
    if (bytes.size() > limit)
        throw ImportFileTooLarge(limit);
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
