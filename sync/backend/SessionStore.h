// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace lw {

// Where the signed-in session (with its refresh token) is kept between runs, and beside
// it the sessions signed out here that the server has not ended yet (their tokens are
// as secret). Never the preference store and never a log.
class SessionStore {
  public:
    enum class Entry { Session, PendingRevokes };

    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> loadEntry(Entry entry) = 0;
    virtual QCoro::Task<> saveEntry(Entry entry, QByteArray data) = 0;
    virtual QCoro::Task<> clearEntry(Entry entry) = 0;

    // The session's entry.
    QCoro::Task<std::optional<QByteArray>> load() { return loadEntry(Entry::Session); }
    QCoro::Task<> save(QByteArray data) { return saveEntry(Entry::Session, std::move(data)); }
    QCoro::Task<> clear() { return clearEntry(Entry::Session); }
};

// A file readable only by its owner (0600, in a 0700 directory), written atomically;
// the pending revocations in a second one beside it.
class FileSessionStore : public SessionStore {
  public:
    explicit FileSessionStore(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QByteArray>> loadEntry(Entry entry) override;
    QCoro::Task<> saveEntry(Entry entry, QByteArray data) override;
    QCoro::Task<> clearEntry(Entry entry) override;
    [[nodiscard]] const QString& path() const { return m_path; }
    // session.json → session.pending-revoke.json
    [[nodiscard]] QString pathOf(Entry entry) const;

    // $XDG_DATA_HOME/LanternWise/session.json
    [[nodiscard]] static QString defaultPath();

  private:
    QString m_path;
};

// The desktop keyring (Secret Service or KWallet through QtKeychain); when no keyring
// answers, the file store takes over for the rest of the run. A session left in the
// file from an earlier run without a keyring moves into the keyring once it answers.
class KeychainSessionStore : public SessionStore {
  public:
    KeychainSessionStore(QString service, std::unique_ptr<FileSessionStore> fallback);
    QCoro::Task<std::optional<QByteArray>> loadEntry(Entry entry) override;
    QCoro::Task<> saveEntry(Entry entry, QByteArray data) override;
    QCoro::Task<> clearEntry(Entry entry) override;
    [[nodiscard]] bool usesFallback() const { return m_useFallback; }

  private:
    QString m_service;
    std::unique_ptr<FileSessionStore> m_fallback;
    bool m_useFallback = false;
};

// The store of a running application: the keyring with the file fallback.
[[nodiscard]] std::unique_ptr<SessionStore> createDefaultSessionStore();

} // namespace lw
