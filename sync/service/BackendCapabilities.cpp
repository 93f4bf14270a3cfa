// SPDX-License-Identifier: MIT
#include "sync/service/BackendCapabilities.h"

#include <QHash>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Fits the steps of a queued upload to the backend's schema version. adapt looks up each step's
// kind in firstVersionOf and, in order, passes the step on, rewrites it or gives up on the whole
// list.
int BackendCapabilities::firstVersionOf(const QString& kind) {
    static const QHash<QString, int> versions{
        {u"upsert"_s, uploadTransactionVersion},        {u"guarded_upsert"_s, uploadTransactionVersion},
        {u"guarded_patch"_s, uploadTransactionVersion}, {u"patch"_s, uploadTransactionVersion},
        {u"delete"_s, uploadTransactionVersion},        {u"guarded_delete"_s, guardedDeleteVersion},
    };
    return versions.value(kind, currentVersion);
}

BackendCapabilities::Adapted BackendCapabilities::adapt(const QJsonArray& steps) const {
    Adapted adapted;
    for (const QJsonValue& value : steps) {
        QJsonObject step = value.toObject();
        const QString kind = step.value(u"kind"_s).toString();
        if (m_version >= firstVersionOf(kind)) {
            adapted.steps.append(step);
            continue;
        }
        // At version 5 a guarded_delete, which needs 6, becomes a delete with the ids of its rows;
        // at version 4 it falls through to the refusal below.
        if (kind == u"guarded_delete"_s && m_version >= uploadTransactionVersion) {
            QJsonArray ids;
            for (const QJsonValue& row : step.value(u"rows"_s).toArray())
                ids.append(row.toObject().value(u"id"_s));
            step.remove(u"rows"_s);
            step.insert(u"kind"_s, u"delete"_s);
            step.insert(u"ids"_s, ids);
            adapted.steps.append(step);
            continue;
        }
        // One step without a usable form empties the list, so a transaction is never handed back
        // in part.
        adapted.unsupportedKind = kind;
        adapted.steps = {};
        return adapted;
    }
    return adapted;
}

} // namespace lw
