// SPDX-License-Identifier: MIT
#include "engine/channel/StandardMessageCodec.h"

#include <QtEndian>

#include <cstring>

namespace lw {

namespace {

// Turns QVariants into tagged bytes and back. A value is one tag byte and its payload: nothing for
// null and booleans, eight little-endian bytes for numbers, a size and UTF-8 bytes for strings, a
// count and the nested values for lists and maps. Writing appends to the caller's buffer and
// reading advances the caller's position, so values can follow one another and containers recurse
// through the same two functions. Both ends must agree on the tag numbers.
enum Tag : quint8 {
    Null = 0,
    True = 1,
    False = 2,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    List = 12,
    Map = 13,
};

// Sizes below 254 take a single byte; 254 and 255 announce a two-byte or four-byte size behind
// them. So 253 is one byte, and 300 becomes 254, 44, 1.
void writeSize(QByteArray& out, qsizetype size) {
    if (size < 254) {
        out.append(static_cast<char>(size));
    } else if (size <= 0xffff) {
        out.append(static_cast<char>(254));
        const quint16 v = qToLittleEndian(static_cast<quint16>(size));
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    } else {
        out.append(static_cast<char>(255));
        const quint32 v = qToLittleEndian(static_cast<quint32>(size));
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

void need(const QByteArray& in, qsizetype pos, qsizetype count) {
    if (count < 0 || pos + count > in.size())
        throw CodecError(QStringLiteral("Message corrupted"));
}

// Copies the bytes out because `pos` need not be aligned for T, and moves `pos` only once the
// length check has passed.
template <typename T> T readRaw(const QByteArray& in, qsizetype& pos) {
    need(in, pos, sizeof(T));
    T v;
    std::memcpy(&v, in.constData() + pos, sizeof(T));
    pos += sizeof(T);
    return qFromLittleEndian(v);
}

qsizetype readSize(const QByteArray& in, qsizetype& pos) {
    const auto first = readRaw<quint8>(in, pos);
    if (first < 254)
        return first;
    if (first == 254)
        return readRaw<quint16>(in, pos);
    return static_cast<qsizetype>(readRaw<quint32>(in, pos));
}

void writeString(QByteArray& out, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    out.append(static_cast<char>(String));
    writeSize(out, utf8.size());
    out.append(utf8);
}

} // namespace

// Appends the tag, then the payload. A list of true and "hi" becomes 12, 2, 1, 7, 2, 104, 105:
// list tag, count, true, string tag, size, two letters.
void StandardMessageCodec::writeValue(QByteArray& out, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        out.append(static_cast<char>(Null));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(static_cast<char>(value.toBool() ? True : False));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        out.append(static_cast<char>(Int64));
        // Narrower integers are widened to the one integer form of the wire, so an int comes back
        // as a 64-bit value.
        const qint64 v = qToLittleEndian(static_cast<qint64>(value.toLongLong()));
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // A larger value would turn negative in the signed form. The check runs before the tag is
        // appended, so a refused number leaves `out` as it was.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw CodecError(QStringLiteral("Unsigned value out of the 64-bit integer range"));
        out.append(static_cast<char>(Int64));
        const qint64 v = qToLittleEndian(static_cast<qint64>(u));
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        out.append(static_cast<char>(Float64));
        const double d = value.toDouble();
        quint64 bits;
        // The byte order is changed on the integer image of the double, since swapped bytes need
        // not form a valid double.
        std::memcpy(&bits, &d, sizeof bits);
        bits = qToLittleEndian(bits);
        out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        return;
    }
    case QMetaType::QString:
        writeString(out, value.toString());
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // A QStringList is written item by item like any list, so the reader gets a QVariantList
        // of strings.
        const QVariantList list = value.toList();
        out.append(static_cast<char>(List));
        writeSize(out, list.size());
        for (const QVariant& item : list)
            writeValue(out, item);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out.append(static_cast<char>(Map));
        writeSize(out, map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys carry the string tag as well, which lets the reader fetch them with
            // readValue(). QVariantMap iterates in key order, so insertion order does not affect
            // the bytes.
            writeString(out, it.key());
            writeValue(out, it.value());
        }
        return;
    }
    default:
        throw CodecError(
            QStringLiteral("Unsupported value of type %1").arg(QString::fromLatin1(value.typeName())));
    }
}

QVariant StandardMessageCodec::readValue(const QByteArray& in, qsizetype& pos) {
    const auto tag = readRaw<quint8>(in, pos);
    switch (tag) {
    case Null:
        return {};
    case True:
        return true;
    case False:
        return false;
    case Int64:
        return QVariant::fromValue(readRaw<qint64>(in, pos));
    case Float64: {
        const quint64 bits = readRaw<quint64>(in, pos);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case String: {
        const qsizetype size = readSize(in, pos);
        // The size counts UTF-8 bytes, not characters, and is checked before the text is touched.
        need(in, pos, size);
        const QString s = QString::fromUtf8(in.constData() + pos, size);
        pos += size;
        return s;
    }
    case List: {
        // Counts items, not bytes. A count larger than the data ends in a CodecError, as each item
        // needs at least its tag byte.
        const qsizetype size = readSize(in, pos);
        QVariantList list;
        for (qsizetype i = 0; i < size; ++i)
            list.append(readValue(in, pos));
        return list;
    }
    case Map: {
        const qsizetype size = readSize(in, pos);
        QVariantMap map;
        for (qsizetype i = 0; i < size; ++i) {
            // Read in its own statement because the key must be consumed before the value. If a
            // key occurs twice, the later value wins.
            const QVariant key = readValue(in, pos);
            if (key.typeId() != QMetaType::QString)
                throw CodecError(QStringLiteral("Map keys must be strings"));
            map.insert(key.toString(), readValue(in, pos));
        }
        return map;
    }
    default:
        throw CodecError(QStringLiteral("Message corrupted"));
    }
}

QByteArray StandardMessageCodec::encode(const QVariant& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}

QVariant StandardMessageCodec::decode(const QByteArray& bytes) {
    qsizetype pos = 0;
    QVariant value = readValue(bytes, pos);
    // The buffer has to hold exactly one value; callers with several in a row use readValue()
    // instead.
    if (pos != bytes.size())
        throw CodecError(QStringLiteral("Message corrupted"));
    return value;
}

} // namespace lw
