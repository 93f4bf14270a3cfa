// SPDX-License-Identifier: MIT
#include "app/preferences/HotKeyCombination.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lw {

QString hotKeyText(const HotKeyCombination& hotKey) {
    QStringList modifiers = hotKey.modifiers;
    modifiers.sort();
    // Written by hand because QJsonObject orders its keys alphabetically, and the stored
    // form puts "usageCode" first.
    const QByteArray list =
        QJsonDocument(QJsonArray::fromStringList(modifiers)).toJson(QJsonDocument::Compact);
    return QStringLiteral(R"({"usageCode":%1,"modifiers":%2})")
        .arg(hotKey.usageCode)
        .arg(QString::fromUtf8(list));
}

} // namespace lw
