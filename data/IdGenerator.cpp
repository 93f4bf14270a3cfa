// SPDX-License-Identifier: MIT
#include "data/IdGenerator.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace lw {

QString IdGenerator::v4() const {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 the variant,
    // binary 10: 0xFF becomes 0x4F and 0xBF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    static constexpr char hex[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before these bytes group the 32 digits as 8-4-4-4-12, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(u'-');
        text.append(QLatin1Char(hex[bytes[i] >> 4]));
        text.append(QLatin1Char(hex[bytes[i] & 0x0F]));
    }
    return text;
}

const IdGenerator& idGenerator() {
    static const IdGenerator generator;
    return generator;
}

} // namespace lw
