// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace lw {

// The writes of one queued transaction, gathered in order instead of being sent one by
// one: the backend then applies them together (see UploadBackend). Each step names its
// table and kind ("upsert", "guarded_upsert", "guarded_patch", "patch", "delete", "guarded_delete").
class UploadSteps {
  public:
    // An insert-or-overwrite of the rows, by id.
    void upsert(const QString& table, QJsonArray rows);
    // The guarded procedure of the table for the rows (see UploadBatcher).
    void guarded(const QString& table, QJsonArray rows, bool patch);
    // The values set on one row.
    void patch(const QString& table, const QString& id, QJsonObject values);
    void remove(const QString& table, const QStringList& ids);
    // Deletions of rows {"id", "deleted_at"} that yield to a later change of the row.
    void guardedRemove(const QString& table, QJsonArray rows);

    [[nodiscard]] const QJsonArray& steps() const { return m_steps; }
    [[nodiscard]] bool isEmpty() const { return m_steps.isEmpty(); }

  private:
    void append(const QString& kind, const QString& table, const QString& key, QJsonValue value);

    QJsonArray m_steps;
};

} // namespace lw
