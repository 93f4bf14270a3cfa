// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Makes the library file at `path` the user's own before SQLite opens it: a missing file is
// created empty (an empty file is an empty database) with owner-only permissions, 0600,
// like the preference and device-id files; an existing one is set to them. SQLite gives
// its journal and WAL files the permissions of the database file. Throws when the
// file cannot be created or its permissions cannot be set (DatabaseOpenError: the start-up
// failure then names the file).
void preparePrivateDatabaseFile(const QString& path);

} // namespace lw
