// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

namespace lw {

// What the account's backend can apply of an upload, from its schema version: the number
// of its last migration, as public.lw_schema_version() answers from 0007 on and as the
// connector works it out from what the older migrations made before that. An app may be
// newer than the backend it meets (the backend is updated later, or not at all): it then
// sends each change in a form that backend knows, or none at all.
class BackendCapabilities {
  public:
    // The version this build's uploads are written for; every migration raises it.
    static constexpr int currentVersion = 9;
    // Any backend before the upload transaction (0005): it takes no uploads of this app.
    static constexpr int beforeUploadTransaction = 4;
    static constexpr int uploadTransactionVersion = 5;
    // Permanent deletions that yield to a later change of the row (0006).
    static constexpr int guardedDeleteVersion = 6;

    explicit BackendCapabilities(int schemaVersion) : m_version(schemaVersion) {}

    [[nodiscard]] int schemaVersion() const { return m_version; }
    // The first version that applies steps of `kind`; a kind this build does not list
    // needs the version it is written for.
    [[nodiscard]] static int firstVersionOf(const QString& kind);

    // The steps of one queued transaction as this backend applies them: unchanged where
    // it knows every kind; a guarded deletion goes to a backend before
    // guardedDeleteVersion as the plain deletion of the same rows, which is all such a
    // backend knows of deleting (it keeps no deletion times, so a change made elsewhere
    // after the deletion cannot bring the row back there anyway). The kind of the first
    // step that has no such form when one has none.
    struct Adapted {
        QJsonArray steps;
        std::optional<QString> unsupportedKind;
    };
    [[nodiscard]] Adapted adapt(const QJsonArray& steps) const;

  private:
    int m_version;
};

} // namespace lw
