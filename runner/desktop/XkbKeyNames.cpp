// SPDX-License-Identifier: MIT
#include "runner/desktop/XkbKeyNames.h"

#include "engine/platform/KeyUsageTable.h"

#include <array>

namespace lw {

namespace {

// Translates between XKB key names and full usage codes in both directions by scanning one
// constant table. A row holds only the low 16 bits of a usage: the keyboard page is added on the
// way out and checked on the way in. The first matching row wins, so a usage or a name entered
// twice would break the round trip.
struct Name {
    quint16 usage;
    const char* name;
};

// The keys of KeyUsageTable with the names of xkeyboard-config's keycodes files.
constexpr std::array kNames{
    Name{0x04, "AC01"}, Name{0x05, "AB05"}, Name{0x06, "AB03"}, Name{0x07, "AC03"}, Name{0x08, "AD03"},
    Name{0x09, "AC04"}, Name{0x0A, "AC05"}, Name{0x0B, "AC06"}, Name{0x0C, "AD08"}, Name{0x0D, "AC07"},
    Name{0x0E, "AC08"}, Name{0x0F, "AC09"}, Name{0x10, "AB07"}, Name{0x11, "AB06"}, Name{0x12, "AD09"},
    Name{0x13, "AD10"}, Name{0x14, "AD01"}, Name{0x15, "AD04"}, Name{0x16, "AC02"}, Name{0x17, "AD05"},
    Name{0x18, "AD07"}, Name{0x19, "AB04"}, Name{0x1A, "AD02"}, Name{0x1B, "AB02"}, Name{0x1C, "AD06"},
    Name{0x1D, "AB01"}, Name{0x1E, "AE01"}, Name{0x1F, "AE02"}, Name{0x20, "AE03"}, Name{0x21, "AE04"},
    Name{0x22, "AE05"}, Name{0x23, "AE06"}, Name{0x24, "AE07"}, Name{0x25, "AE08"}, Name{0x26, "AE09"},
    Name{0x27, "AE10"}, Name{0x28, "RTRN"}, Name{0x29, "ESC"},  Name{0x2A, "BKSP"}, Name{0x2B, "TAB"},
    Name{0x2C, "SPCE"}, Name{0x2D, "AE11"}, Name{0x2E, "AE12"}, Name{0x2F, "AD11"}, Name{0x30, "AD12"},
    Name{0x31, "BKSL"}, Name{0x33, "AC10"}, Name{0x34, "AC11"}, Name{0x35, "TLDE"}, Name{0x36, "AB08"},
    Name{0x37, "AB09"}, Name{0x38, "AB10"}, Name{0x3A, "FK01"}, Name{0x3B, "FK02"}, Name{0x3C, "FK03"},
    Name{0x3D, "FK04"}, Name{0x3E, "FK05"}, Name{0x3F, "FK06"}, Name{0x40, "FK07"}, Name{0x41, "FK08"},
    Name{0x42, "FK09"}, Name{0x43, "FK10"}, Name{0x44, "FK11"}, Name{0x45, "FK12"}, Name{0x49, "INS"},
    Name{0x4A, "HOME"}, Name{0x4B, "PGUP"}, Name{0x4C, "DELE"}, Name{0x4D, "END"},  Name{0x4E, "PGDN"},
    Name{0x4F, "RGHT"}, Name{0x50, "LEFT"}, Name{0x51, "DOWN"}, Name{0x52, "UP"},   Name{0x68, "FK13"},
    Name{0x69, "FK14"}, Name{0x6A, "FK15"}, Name{0x6B, "FK16"}, Name{0x6C, "FK17"}, Name{0x6D, "FK18"},
    Name{0x6E, "FK19"}, Name{0x6F, "FK20"}, Name{0x70, "FK21"}, Name{0x71, "FK22"}, Name{0x72, "FK23"},
    Name{0x73, "FK24"},
};

} // namespace

// Compares the whole name, case included, so "ESC" is found and "esc" is not. "AD06" meets the row
// 0x1C, and joining the page gives 0x7001C.
std::optional<quint32> XkbKeyNames::usageOf(const QByteArray& keyName) {
    for (const Name& n : kNames)
        if (keyName == n.name)
            return KeyUsageTable::kKeyboardPage | n.usage;
    return std::nullopt;
}

QByteArray XkbKeyNames::nameOf(quint32 usageCode) {
    // Has to come before the loop, which compares the low 16 bits only: a code of another page
    // ending in 0x001C would otherwise be answered with AD06.
    if ((usageCode & 0xFFFF0000) != KeyUsageTable::kKeyboardPage)
        return {};
    for (const Name& n : kNames)
        if (n.usage == (usageCode & 0xFFFF))
            return QByteArray(n.name);
    // A keyboard usage without a row, such as 0x70032, ends here.
    return {};
}

} // namespace lw
