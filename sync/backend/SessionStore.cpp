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

// Keeps the session and the pending revocations as two separate entries, in the keyring or in
// files. Keyring access goes through runJob(), one job per call. A keyring error while loading or
// saving sets m_useFallback, which nothing here resets, and from then on loads and saves go
// straight to the files. While the keyring answers, a load that finds no entry there looks in the
// file and moves what it finds.
QString keyOf(SessionStore::Entry entry) {
    return entry == SessionStore::Entry::Session ? QStringLiteral("session")
                                                 : QStringLiteral("pending_revoke");
}

// Runs one keyring job on the entry to its end and gives its error.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job* job, QString key) {
    // The job deletes itself through the event loop once it has finished, so callers must read its
    // error and data right after the wait, with no other suspension in between.
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

QString FileSessionStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/LanternWise/session.json");
}

QString FileSessionStore::pathOf(Entry entry) const {
    if (entry == Entry::Session)
        return m_path;
    // Only the last suffix is replaced: my.session.json gives my.session.pending-revoke.json in
    // the same directory.
    const QFileInfo info(m_path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".pending-revoke.json");
}

QCoro::Task<std::optional<QByteArray>> FileSessionStore::loadEntry(Entry entry) {
    QFile file(pathOf(entry));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    QByteArray data = file.readAll();
    // An empty file counts as no entry, the same as a file that cannot be opened.
    co_return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(data));
}

QCoro::Task<> FileSessionStore::saveEntry(Entry entry, QByteArray data) {
    const QString path = pathOf(entry);
    const QString dir = QFileInfo(path).absolutePath();
    // The result is not tested here: without the directory, open() below fails and throws.
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    // The data goes to a temporary file first, so a throw before commit() leaves the earlier entry
    // in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the session file");
    // Owner-only before the first byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(data);
    // QSaveFile remembers a failed write and then refuses to commit, so this test covers write()
    // as well.
    if (!file.commit())
        throw std::runtime_error("cannot write the session file");
    ::chmod(QFile::encodeName(path).constData(), 0600);
    co_return;
}

QCoro::Task<> FileSessionStore::clearEntry(Entry entry) {
    QFile::remove(pathOf(entry));
    co_return;
}

KeychainSessionStore::KeychainSessionStore(QString service, std::unique_ptr<FileSessionStore> fallback)
    : m_service(std::move(service)), m_fallback(std::move(fallback)) {}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::loadEntry(Entry entry) {
    if (!m_useFallback) {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        const QString key = keyOf(entry);
        const QKeychain::Error error = co_await runJob(job, key);
        if (error == QKeychain::NoError) {
            QByteArray data = job->binaryData();
            // An empty keyring entry is answered as none at once, without a look at the file.
            co_return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(data));
        }
        // EntryNotFound is the answer of a working keyring. Any other error switches to the files,
        // and the read below then serves this same call.
        if (error != QKeychain::EntryNotFound)
            m_useFallback = true;
    }
    std::optional<QByteArray> stored = co_await m_fallback->loadEntry(entry);
    if (stored && !m_useFallback) {
        // The keyring answers now: move the file's entry there.
        QByteArray copy = *stored;
        co_await saveEntry(entry, std::move(copy));
        // saveEntry() may just have failed at the keyring and written to the file instead.
        // Clearing the file then would delete the only copy, so the flag is tested again.
        if (!m_useFallback)
            co_await m_fallback->clearEntry(entry);
    }
    co_return stored;
}

QCoro::Task<> KeychainSessionStore::saveEntry(Entry entry, QByteArray data) {
    if (!m_useFallback) {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        // The job gets its own copy; `data` must stay intact for the file store in case the
        // keyring refuses it.
        job->setBinaryData(data);
        const QString key = keyOf(entry);
        const QKeychain::Error error = co_await runJob(job, key);
        if (error == QKeychain::NoError)
            co_return;
        m_useFallback = true;
    }
    co_await m_fallback->saveEntry(entry, std::move(data));
}

QCoro::Task<> KeychainSessionStore::clearEntry(Entry entry) {
    if (!m_useFallback) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        const QString key = keyOf(entry);
        // The error is ignored and does not switch to the files; a missing entry is no failure
        // here.
        co_await runJob(job, key);
    }
    // The file is cleared in either mode: a copy left there would be found by the next loadEntry()
    // and moved back into the keyring.
    co_await m_fallback->clearEntry(entry);
}

std::unique_ptr<SessionStore> createDefaultSessionStore() {
    return std::make_unique<KeychainSessionStore>(
        QStringLiteral("LanternWise"), std::make_unique<FileSessionStore>(FileSessionStore::defaultPath()));
}

} // namespace lw
