// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/PreferenceValue.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace lw {

// The key-value preference store: a JSON file, loaded into memory once. Reads come from memory;
// a change is applied to the memory copy at once and the file is rewritten once per batch of
// changes: every change made before the event loop runs again goes into one atomic rewrite
// (QSaveFile) on a worker thread, and changes made while a rewrite is under way go into the next
// one. A change that is awaited completes when the file holds it (or fails with the write's
// error). Whatever is still pending when the store is destroyed, at quit, is written then.
//
// File layout: one JSON object, keys are preference keys. Booleans, integers, texts and
// lists of texts are plain JSON values; a double is {"double": <number>} because JSON
// alone cannot tell 480 from 480.0.
class PreferenceStore {
  public:
    // What open() found. A file that is no JSON object is moved aside and the store starts
    // empty; a file whose object holds values of an unexpected kind is copied aside and only
    // those keys are left out. `setAsidePath` names the moved or copied file.
    struct OpenReport {
        bool recoveredFromCorruptFile = false;
        QString setAsidePath;
        QString problem;
        // Key and reason of every value that was left out.
        QList<std::pair<QString, QString>> droppedKeys;
    };

    // The file form read back: the values that could be read and those that could not.
    struct ParsedFile {
        QMap<QString, PreferenceValue> values;
        QList<std::pair<QString, QString>> droppedKeys;
    };

    explicit PreferenceStore(QString filePath);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    // Waits for a rewrite under way and writes what is still pending.
    ~PreferenceStore();

    // Loads the file. A missing file is an empty store. Throws only when the directory
    // cannot be created, the file cannot be read or a broken file cannot be set aside.
    OpenReport open();

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    [[nodiscard]] bool contains(const QString& key) const { return m_values.contains(key); }
    [[nodiscard]] std::optional<PreferenceValue> value(const QString& key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString& key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString& key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString& key) const;
    [[nodiscard]] std::optional<QString> getString(const QString& key) const;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString& key) const;
    [[nodiscard]] QStringList keys() const { return m_values.keys(); }

    // Change memory at once; the returned task completes when the file holds the change.
    QCoro::Task<void> set(QString key, PreferenceValue value);
    QCoro::Task<void> remove(QString key);
    // Same for callers that do not wait; a failed rewrite is logged.
    void setNow(const QString& key, PreferenceValue value);
    void removeNow(const QString& key);

    // Serialised form of the whole store (for tests and for the atomic write).
    [[nodiscard]] QByteArray toJson() const;
    // Parses the file form; throws FormatError when it is not a JSON object.
    [[nodiscard]] static ParsedFile parse(const QByteArray& bytes);

  private:
    struct Waiter {
        qint64 generation;
        std::coroutine_handle<> handle;
        QString* error;
    };
    class Written;

    void changed();
    void scheduleWrite();
    void startWrite();
    void finishWrite();
    Written written();

    QString m_filePath;
    QMap<QString, PreferenceValue> m_values;
    // Each value's member text in the file, made when a rewrite first needs it.
    mutable QHash<QString, QByteArray> m_memberJson;
    // Every change takes the next generation; a rewrite covers every generation up to the one
    // current when its bytes were taken.
    qint64 m_generation = 0;
    qint64 m_writtenGeneration = 0;
    qint64 m_inFlightGeneration = 0;
    bool m_writeScheduled = false;
    std::future<QString> m_inFlight; // the rewrite's error text, empty on success
    std::vector<Waiter> m_waiters;
    // Receives the timer and the worker's "done" on the UI thread; deleting it with the store
    // drops whatever was still queued for it.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

} // namespace lw
