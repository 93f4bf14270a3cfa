// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace lw {

// A key combination as the recorder reports it: the physical key's keyboard usage code
// (USB HID page 7, e.g. 458771 for P) and the modifier names ("meta", "shift", ...).
struct HotKeyCombination {
    qint64 usageCode = 0;
    QStringList modifiers;
    QString identifier;
};

// The stored form: compact JSON {"usageCode":<int>,"modifiers":[...]} with the modifier
// names in ascending order, whatever order the recorder reported them in.
[[nodiscard]] QString hotKeyText(const HotKeyCombination& hotKey);

} // namespace lw
