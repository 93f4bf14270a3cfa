// SPDX-License-Identifier: MIT
#include "engine/text/IdGenerator.h"

#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <cstring>

namespace lw {

// Makes ids in two ways. v4() formats sixteen bytes from the system's random source, while
// detachedSampleOrigin() hashes its two inputs into a version-5 UUID, so equal inputs give equal
// results.
QString IdGenerator::v4() const {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // The high nibble becomes 4, the version; on the next line the top two bits become 10, the
    // variant. 0xFF turns into 0x4F here and 0xBF there.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    static constexpr char hex[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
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

QString detachedSampleOrigin(const QString& sampleOrigin, const QString& rowId) {
    // A different namespace or separator would change every derived origin. The line break keeps
    // pairs such as "a", "bc" and "ab", "c" apart.
    static const QUuid space(QStringLiteral("6f1d7c2a-3b8e-5a41-9c0d-2e7f4b6a8d13"));
    return QUuid::createUuidV5(space, sampleOrigin + u'\n' + rowId).toString(QUuid::WithoutBraces);
}

} // namespace lw
