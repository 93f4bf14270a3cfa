// SPDX-License-Identifier: MIT
#include "engine/log/Diagnostics.h"

#include <QStringList>

namespace lw {

// Renders diagnostic values as text for people to read: strings are neither quoted nor escaped, so
// the result cannot be parsed back reliably. Lists and maps recurse, and Diagnostics::toString()
// puts its own entries in the same braces as a map. An entry n holding the list 1, null gives {n:
// [1, null]}.
QString formatDiagnosticValue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << formatDiagnosticValue(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList items;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items << it.key() + QStringLiteral(": ") + formatDiagnosticValue(it.value());
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default:
        // Numbers and strings end here; a type QVariant cannot convert to a string yields empty
        // text.
        return value.toString();
    }
}

QString Diagnostics::toString() const {
    QStringList items;
    for (const auto& [key, value] : m_entries)
        items << key + QStringLiteral(": ") + formatDiagnosticValue(value);
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace lw
