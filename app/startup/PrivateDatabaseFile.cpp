// SPDX-License-Identifier: MIT
#include "app/startup/PrivateDatabaseFile.h"

#include "db/DatabaseOpenError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

// Leaves a database file with mode 0600 at the path by trying an exclusive create first and
// changing the mode only when the file was already there.
void preparePrivateDatabaseFile(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    // Created with the mode already owner-only: no moment in which others may open it.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // O_EXCL makes open fail with EEXIST for an existing path, the one failure that goes on to
    // chmod, which leaves the contents alone.
    if (errno != EEXIST)
        throw DatabaseOpenError(QStringLiteral("Cannot create the database file %1: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (::chmod(file.constData(), 0600) != 0)
        throw DatabaseOpenError(QStringLiteral("Cannot make the database file %1 private: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace lw
