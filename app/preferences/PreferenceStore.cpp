// SPDX-License-Identifier: MIT
#include "app/preferences/PreferenceStore.h"

#include "engine/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace lw {

namespace {

const QString kDoubleTag = QStringLiteral("double");

QJsonValue toJsonValue(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>)
                return QJsonObject{{kDoubleTag, v}};
            else if constexpr (std::is_same_v<T, QStringList>)
                return QJsonArray::fromStringList(v);
            else if constexpr (std::is_same_v<T, qint64>)
                return QJsonValue(v);
            else
                return QJsonValue(v);
        },
        value);
}

PreferenceValue fromJsonValue(const QString& key, const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Double: {
        // Integers are written as integer literals; Qt keeps them exact up to 64 bits.
        const QVariant v = json.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong();
        return json.toDouble();
    }
    case QJsonValue::Array: {
        QStringList list;
        for (const QJsonValue& item : json.toArray()) {
            if (!item.isString())
                throw FormatError(QStringLiteral("Preference \"%1\" holds a list that is not a list of texts").arg(key));
            list << item.toString();
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        if (o.size() == 1 && o.value(kDoubleTag).isDouble())
            return o.value(kDoubleTag).toDouble();
        break;
    }
    default:
        break;
    }
    throw FormatError(QStringLiteral("Preference \"%1\" holds a value of an unknown kind").arg(key));
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath) : m_filePath(std::move(filePath)) {}

QMap<QString, PreferenceValue> PreferenceStore::parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Preference file is not valid JSON: %1").arg(error.errorString()));
    if (!doc.isObject())
        throw FormatError(QStringLiteral("Preference file does not hold an object"));
    QMap<QString, PreferenceValue> values;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        values.insert(it.key(), fromJsonValue(it.key(), it.value()));
    return values;
}

PreferenceStore::OpenReport PreferenceStore::open() {
    OpenReport report;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw StateError(QStringLiteral("Cannot create the preference directory %1").arg(info.absolutePath()));
    m_values.clear();
    QFile file(m_filePath);
    if (!file.exists())
        return report;
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Cannot read the preference file %1: %2").arg(m_filePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        m_values = parse(bytes);
    } catch (const FormatError& e) {
        // Keep the broken file for inspection next to the new one; never overwrite it.
        const QString stem = m_filePath + QStringLiteral(".corrupt-") +
                             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
        QString aside = stem;
        for (int n = 1; QFile::exists(aside); ++n)
            aside = stem + QStringLiteral("~%1").arg(n);
        if (!QFile::rename(m_filePath, aside))
            throw StateError(QStringLiteral("Cannot move the broken preference file %1 aside").arg(m_filePath));
        report.recoveredFromCorruptFile = true;
        report.movedAsidePath = aside;
        report.problem = e.message();
        m_values.clear();
    }
    return report;
}

std::optional<PreferenceValue> PreferenceStore::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

namespace {
template <typename T> std::optional<T> getAs(const QMap<QString, PreferenceValue>& values, const QString& key) {
    const auto it = values.constFind(key);
    if (it == values.cend())
        return std::nullopt;
    if (const T* v = std::get_if<T>(&*it))
        return *v;
    return std::nullopt;
}
} // namespace

std::optional<bool> PreferenceStore::getBool(const QString& key) const { return getAs<bool>(m_values, key); }

std::optional<qint64> PreferenceStore::getInt(const QString& key) const { return getAs<qint64>(m_values, key); }

std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    if (auto d = getAs<double>(m_values, key))
        return d;
    if (auto i = getAs<qint64>(m_values, key))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const { return getAs<QString>(m_values, key); }

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    return getAs<QStringList>(m_values, key);
}

QByteArray PreferenceStore::toJson() const {
    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), toJsonValue(it.value()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void PreferenceStore::persist() const {
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(QStringLiteral("Cannot write the preference file %1: %2").arg(m_filePath, file.errorString()));
    file.write(toJson());
    if (!file.commit())
        throw StateError(QStringLiteral("Cannot write the preference file %1: %2").arg(m_filePath, file.errorString()));
}

void PreferenceStore::setNow(const QString& key, PreferenceValue value) {
    m_values.insert(key, std::move(value));
    persist();
}

void PreferenceStore::removeNow(const QString& key) {
    m_values.remove(key);
    persist();
}

QCoro::Task<void> PreferenceStore::set(QString key, PreferenceValue value) {
    setNow(key, std::move(value));
    co_return;
}

QCoro::Task<void> PreferenceStore::remove(QString key) {
    removeNow(key);
    co_return;
}

} // namespace lw
