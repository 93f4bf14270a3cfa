// SPDX-License-Identifier: MIT
#pragma once

#include <exception>

namespace lw {

// Whether a failed read or write of the library file failed because the disk is full.
// Pages then tell the user so in their own words; the database's text stays in the log.
[[nodiscard]] bool isStorageFull(const std::exception& error);

// The same of the exception being handled (call only inside a catch block).
[[nodiscard]] bool isCurrentStorageFull();

} // namespace lw
