// SPDX-License-Identifier: MIT
#include "sync/backend/SessionStore.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace lw {

namespace {

const QString sessionKey = QStringLiteral("session");

// Runs one keyring job on the session entry to its end and gives its error.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job* job) {
    job->setAutoDelete(true);
    job->setKey(sessionKey);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

QString FileSessionStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/LanternWise/session.json");
}

QCoro::Task<std::optional<QByteArray>> FileSessionStore::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    QByteArray data = file.readAll();
    co_return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(data));
}

QCoro::Task<> FileSessionStore::save(QByteArray data) {
    const QString dir = QFileInfo(m_path).absolutePath();
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the session file");
    // Owner-only before the first byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(data);
    if (!file.commit())
        throw std::runtime_error("cannot write the session file");
    ::chmod(QFile::encodeName(m_path).constData(), 0600);
    co_return;
}

QCoro::Task<> FileSessionStore::clear() {
    QFile::remove(m_path);
    co_return;
}

KeychainSessionStore::KeychainSessionStore(QString service, std::unique_ptr<FileSessionStore> fallback)
    : m_service(std::move(service)), m_fallback(std::move(fallback)) {}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
    if (!m_useFallback) {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        const QKeychain::Error error = co_await runJob(job);
        if (error == QKeychain::NoError) {
            QByteArray data = job->binaryData();
            co_return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(data));
        }
        if (error != QKeychain::EntryNotFound)
            m_useFallback = true;
    }
    std::optional<QByteArray> stored = co_await m_fallback->load();
    if (stored && !m_useFallback) {
        // The keyring answers now: move the file's session there.
        QByteArray copy = *stored;
        co_await save(std::move(copy));
        if (!m_useFallback)
            co_await m_fallback->clear();
    }
    co_return stored;
}

QCoro::Task<> KeychainSessionStore::save(QByteArray data) {
    if (!m_useFallback) {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        job->setBinaryData(data);
        const QKeychain::Error error = co_await runJob(job);
        if (error == QKeychain::NoError)
            co_return;
        m_useFallback = true;
    }
    co_await m_fallback->save(std::move(data));
}

QCoro::Task<> KeychainSessionStore::clear() {
    if (!m_useFallback) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        co_await runJob(job);
    }
    co_await m_fallback->clear();
}

std::unique_ptr<SessionStore> createDefaultSessionStore() {
    return std::make_unique<KeychainSessionStore>(QStringLiteral("LanternWise"),
                                                  std::make_unique<FileSessionStore>(FileSessionStore::defaultPath()));
}

} // namespace lw
