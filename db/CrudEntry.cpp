// SPDX-License-Identifier: MIT
#include "db/CrudEntry.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Turns one queued change into compact JSON, with the operation written as an upper-case word.
QString CrudEntry::opName(Op op) {
    switch (op) {
    case Op::Put:
        return u"PUT"_s;
    case Op::Patch:
        return u"PATCH"_s;
    case Op::Delete:
        return u"DELETE"_s;
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

QString CrudEntry::toJson() const {
    QJsonObject object{{u"op_id"_s, clientId}, {u"op"_s, opName(op)}, {u"type"_s, table}, {u"id"_s, id}};
    // tx_id is written even without a transaction, as null, whereas data is left out when opData
    // holds no map.
    object.insert(u"tx_id"_s, transactionId ? QJsonValue(*transactionId) : QJsonValue());
    if (opData)
        object.insert(u"data"_s, QJsonObject::fromVariantMap(*opData));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace lw
