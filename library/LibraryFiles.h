// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace lw {

// The largest file the import takes. While it checks and writes a file the import holds
// it about six times over (the bytes, the parsed document, the rows), so a file takes at
// most a tenth of the computer's memory, and never less than 256 MiB nor more than 1 GiB:
// a library exported here (200,000 prompts come to some 75 MiB) always comes back.
[[nodiscard]] qint64 maxImportFileBytes();

// A file refused for its size, with the limit it went over (the user is told both).
class ImportFileTooLarge : public AppError {
  public:
    explicit ImportFileTooLarge(qint64 limit);
    [[nodiscard]] qint64 limit() const { return m_limit; }

  private:
    qint64 m_limit;
};

// Refuses the file to import before anything asks about it or reads it: throws (never a
// FormatError) when it is missing or is not a regular file, ImportFileTooLarge when it
// is larger than `limit` (maxImportFileBytes() when negative).
QFileInfo checkImportFile(const QString& path, qint64 limit = -1);

// Reads the file to import. Throws (never a FormatError) when it is missing, is not a
// regular file, is larger than `limit` (ImportFileTooLarge; maxImportFileBytes() when
// negative), or cannot be read.
[[nodiscard]] QByteArray readImportFile(const QString& path, qint64 limit = -1);

// Writes the export through a temporary file in the same folder that replaces `path`
// only once everything is written: a failure leaves an existing file as it was.
// Throws when the file cannot be written.
void writeExportFile(const QString& path, const QByteArray& bytes);

} // namespace lw
