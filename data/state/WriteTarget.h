// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Where one write goes, taken at once at the moment of the write: the table pair and
// the user id that belongs to it, so a write never pairs one account's tables with
// another account's id even while a source switch is still under way.
struct WriteTarget {
    // True: the local-only tables under the device id.
    bool useLocal = true;
    QString userId;
    QString deviceId;
};

} // namespace lw
