// SPDX-License-Identifier: MIT
// The interface's meta-object (its two signals) is compiled into this target.
#include "data/PowerSyncService.h"
