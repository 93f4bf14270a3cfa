// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace lw {

// One physical key of the keyboard usage page (USB HID page 7), with the usage in the
// form the settings store (page << 16 | usage, e.g. 0x70013 for P).
struct KeyUsage {
    quint32 usageCode = 0;
    // What the key cap shows on a US layout ("P", "F5", "Space").
    QString label;
    // The key's name ("KeyP", "F5", "Space").
    QString name;
    // The X keysym of the unshifted key.
    quint32 keysym = 0;
    Qt::Key qtKey = Qt::Key_unknown;
};

// The keys a hotkey can use: letters, digits, punctuation, function, editing and arrow
// keys. Layout-independent: the mapping follows the US positions of the keys.
class KeyUsageTable {
  public:
    static constexpr quint32 kKeyboardPage = 0x70000;

    [[nodiscard]] static std::optional<KeyUsage> byUsage(qint64 usageCode);
    // The key a Qt key event names (letters in either case).
    [[nodiscard]] static std::optional<KeyUsage> byQtKey(int qtKey);
};

} // namespace lw
