// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw {

// One queued local change of a synced table: a put carries all columns of the
// inserted row, a patch the changed columns, a delete the time it was made
// ("deleted_at").
struct CrudEntry {
    enum class Op { Put, Patch, Delete };

    qint64 clientId = 0;                 // ps_crud.id, the queue position
    std::optional<qint64> transactionId; // shared by all writes of one write transaction
    Op op = Op::Put;
    QString table;
    QString id;
    std::optional<QVariantMap>
        opData; // a delete's: {"deleted_at"}; none for one queued before deletes carried it

    [[nodiscard]] static QString opName(Op op);
    // {"op_id": …, "op": "PUT", "type": …, "id": …, "tx_id": …, "data": …}
    [[nodiscard]] QString toJson() const;

    friend bool operator==(const CrudEntry&, const CrudEntry&) = default;
};

} // namespace lw
