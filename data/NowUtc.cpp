// SPDX-License-Identifier: MIT
#include "data/NowUtc.h"

#include "db/WriteClock.h"

namespace lw {

DateTime nowUtc() {
    return DateTime::fromMicrosecondsSinceEpoch(WriteClock::instance().stamp());
}

} // namespace lw
