// SPDX-License-Identifier: MIT
#include "sync/service/UploadSteps.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Builds the JSON list of writes for one transaction. append serves the kinds that carry a single
// payload, under "rows" or "ids", and patch adds its own step; both put it at the end, so the
// array keeps the order of the calls.
void UploadSteps::append(const QString& kind, const QString& table, const QString& key, QJsonValue value) {
    QJsonObject step{{u"kind"_s, kind}, {u"table"_s, table}};
    step.insert(key, std::move(value));
    m_steps.append(step);
}

void UploadSteps::upsert(const QString& table, QJsonArray rows) {
    append(u"upsert"_s, table, u"rows"_s, std::move(rows));
}

void UploadSteps::guarded(const QString& table, QJsonArray rows, bool patch) {
    append(patch ? u"guarded_patch"_s : u"guarded_upsert"_s, table, u"rows"_s, std::move(rows));
}

// Does not go through append, because its step carries two keys, "id" and "values".
void UploadSteps::patch(const QString& table, const QString& id, QJsonObject values) {
    m_steps.append(QJsonObject{
        {u"kind"_s, u"patch"_s}, {u"table"_s, table}, {u"id"_s, id}, {u"values"_s, std::move(values)}});
}

void UploadSteps::remove(const QString& table, const QStringList& ids) {
    append(u"delete"_s, table, u"ids"_s, QJsonArray::fromStringList(ids));
}

void UploadSteps::guardedRemove(const QString& table, QJsonArray rows) {
    append(u"guarded_delete"_s, table, u"rows"_s, std::move(rows));
}

} // namespace lw
