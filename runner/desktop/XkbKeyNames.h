// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace lw {

// The physical keys of the keyboard usage page by their XKB key names, which name a key
// by its place on the keyboard ("AD06": fourth row from the bottom, sixth key, Y on a US
// layout and Z on a German one) whatever the layout and the keycodes of the server.
struct XkbKeyNames {
    // The usage code (0x7001C for AD06) of a key name; none for a key without one.
    [[nodiscard]] static std::optional<quint32> usageOf(const QByteArray& keyName);
    // The key name of a usage code; empty for a usage this table does not know.
    [[nodiscard]] static QByteArray nameOf(quint32 usageCode);
};

} // namespace lw
