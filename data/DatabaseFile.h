// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

inline constexpr const char* databaseFileName = "lantern_wise.db";

// The full path of the local database file in the application data directory
// (QStandardPaths::AppDataLocation), which is created when missing. Throws
// std::runtime_error when the platform reports no such directory or it cannot be made.
[[nodiscard]] QString databaseFilePath();

} // namespace lw
