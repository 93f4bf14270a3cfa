// SPDX-License-Identifier: MIT
#include "app/core/ProcessFlags.h"

namespace lw {

ProcessFlags& processFlags() {
    static ProcessFlags flags;
    return flags;
}

} // namespace lw
