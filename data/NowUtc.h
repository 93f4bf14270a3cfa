// SPDX-License-Identifier: MIT
#pragma once

#include "engine/time/DateTime.h"

namespace lw {

// The current time in UTC as the write clock gives it (the server's time as this device
// knows it, each call later than the one before; see WriteClock): the stores stamp
// created_at, updated_at and deleted_at with it, and the trash's ages count by it.
[[nodiscard]] DateTime nowUtc();

} // namespace lw
