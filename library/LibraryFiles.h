// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace lw {

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaxImportFileBytes = qint64(64) * 1024 * 1024;

// Refuses the file to import before anything asks about it or reads it: throws (never a
// FormatError) when it is missing, is not a regular file or is larger than `limit`.
QFileInfo checkImportFile(const QString& path, qint64 limit = kMaxImportFileBytes);

// Reads the file to import. Throws (never a FormatError) when it is missing, is not a
// regular file, is larger than `limit`, or cannot be read.
[[nodiscard]] QByteArray readImportFile(const QString& path, qint64 limit = kMaxImportFileBytes);

// Writes the export through a temporary file in the same folder that replaces `path`
// only once everything is written: a failure leaves an existing file as it was.
// Throws when the file cannot be written.
void writeExportFile(const QString& path, const QByteArray& bytes);

} // namespace lw
