// SPDX-License-Identifier: MIT
#include "data/StorageFull.h"

#include "db/SqliteError.h"

#include <sqlite3.h>

namespace lw {

bool isStorageFull(const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SqliteError*>(&error);
    // The connection reports extended codes; their low byte is the primary one.
    return sqlite && (sqlite->code() & 0xff) == SQLITE_FULL;
}

bool isCurrentStorageFull() {
    try {
        throw;
    } catch (const std::exception& error) {
        return isStorageFull(error);
    } catch (...) {
        return false;
    }
}

} // namespace lw
