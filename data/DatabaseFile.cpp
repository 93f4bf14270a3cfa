// SPDX-License-Identifier: MIT
#include "data/DatabaseFile.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Finds the per-user data directory, makes it if needed and returns the database path inside it.
QString databaseFilePath() {
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (directory.isEmpty())
        throw std::runtime_error("No application data directory is available");
    // SQLite creates the file but not its directory.
    if (!QDir().mkpath(directory))
        throw std::runtime_error(
            u"Cannot create the application data directory %1"_s.arg(directory).toStdString());
    // Only joins the two names: the file itself may not exist yet, and nothing here opens or
    // checks it.
    return QDir(directory).filePath(QString::fromLatin1(databaseFileName));
}

} // namespace lw
