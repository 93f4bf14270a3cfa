// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/PreferenceValue.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lw {

// The key-value preference store: a JSON file, loaded into memory once and rewritten
// atomically (QSaveFile) on every change. Reads come from memory; a write changes the
// memory copy at once and completes when the file holds it.
//
// File layout: one JSON object, keys are preference keys. Booleans, integers, texts and
// lists of texts are plain JSON values; a double is {"double": <number>} because JSON
// alone cannot tell 480 from 480.0.
class PreferenceStore {
public:
    // What open() found; a corrupt file is moved aside to `movedAsidePath`.
    struct OpenReport {
        bool recoveredFromCorruptFile = false;
        QString movedAsidePath;
        QString problem;
    };

    explicit PreferenceStore(QString filePath);

    // Loads the file. A missing file is an empty store. A file that cannot be parsed is
    // renamed next to the new one and the store starts empty (reported, not thrown).
    // Throws only when the directory cannot be created or the file cannot be read.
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

    QCoro::Task<void> set(QString key, PreferenceValue value);
    QCoro::Task<void> remove(QString key);
    // Same as set()/remove() for callers that do not wait; throws when the file write fails.
    void setNow(const QString& key, PreferenceValue value);
    void removeNow(const QString& key);

    // Serialised form of the whole store (for tests and for the atomic write).
    [[nodiscard]] QByteArray toJson() const;
    // Parses the file form; throws FormatError for anything that is not a store.
    [[nodiscard]] static QMap<QString, PreferenceValue> parse(const QByteArray& bytes);

private:
    void persist() const;

    QString m_filePath;
    QMap<QString, PreferenceValue> m_values;
};

} // namespace lw
