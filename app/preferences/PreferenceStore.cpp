// SPDX-License-Identifier: MIT
#include "app/preferences/PreferenceStore.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/text/JsonText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

namespace lw {

namespace {

const QString kDoubleTag = QStringLiteral("double");
const Logger kPreferenceStoreLog{QStringLiteral("PersistenceService")};

// The error text, empty when the file now holds `bytes`. Runs on the writer thread.
QString writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write the preference file %1: %2").arg(path, file.errorString());
    // It holds the device id and the staging fingerprints: for the owner's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        return QStringLiteral("Cannot write the preference file %1: %2").arg(path, file.errorString());
    return {};
}

// A free name beside the store's file for a copy of it that is kept for inspection.
QString setAsideName(const QString& path) {
    const QString stem = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    QString aside = stem;
    for (int n = 1; QFile::exists(aside); ++n)
        aside = stem + QStringLiteral("~%1").arg(n);
    return aside;
}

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
                throw FormatError(
                    QStringLiteral("Preference \"%1\" holds a list that is not a list of texts").arg(key));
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

// One member of the file exactly as QJsonDocument writes it indented inside the
// object, without the braces around it.
QByteArray memberJson(const QString& key, const PreferenceValue& value) {
    const QString* text = std::get_if<QString>(&value);
    if (text && isAsciiText(key) && isAsciiText(*text)) {
        // The staging snapshot's texts are megabytes: escaped here in one pass.
        QByteArray out("    ");
        appendJsonString(out, key);
        out.append(": ");
        appendJsonString(out, *text);
        return out;
    }
    const QByteArray whole =
        QJsonDocument(QJsonObject{{key, toJsonValue(value)}}).toJson(QJsonDocument::Indented);
    // "{\n" + member + "\n}\n"
    return whole.mid(2, whole.size() - 5);
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath) : m_filePath(std::move(filePath)) {}

PreferenceStore::~PreferenceStore() {
    if (m_inFlight.valid()) {
        const QString error = m_inFlight.get();
        if (error.isEmpty())
            m_writtenGeneration = m_inFlightGeneration;
    }
    if (m_writtenGeneration == m_generation)
        return;
    const QString error = writeAtomically(m_filePath, toJson());
    if (!error.isEmpty())
        kPreferenceStoreLog.warning(QStringLiteral("Preferences changed last were not saved"), error);
}

PreferenceStore::ParsedFile PreferenceStore::parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Preference file is not valid JSON: %1").arg(error.errorString()));
    if (!doc.isObject())
        throw FormatError(QStringLiteral("Preference file does not hold an object"));
    ParsedFile parsed;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        // A newer version or a hand edit may store a kind this version cannot read: leave out
        // that key alone, so that one odd value does not reset every setting.
        try {
            parsed.values.insert(it.key(), fromJsonValue(it.key(), it.value()));
        } catch (const FormatError& e) {
            parsed.droppedKeys.append({it.key(), e.message()});
        }
    }
    return parsed;
}

PreferenceStore::OpenReport PreferenceStore::open() {
    OpenReport report;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw StateError(
            QStringLiteral("Cannot create the preference directory %1").arg(info.absolutePath()));
    // The application's own folder: nobody else needs to list it.
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_values.clear();
    m_memberJson.clear();
    QFile file(m_filePath);
    if (!file.exists())
        return report;
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(
            QStringLiteral("Cannot read the preference file %1: %2").arg(m_filePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        ParsedFile parsed = parse(bytes);
        m_values = std::move(parsed.values);
        report.droppedKeys = std::move(parsed.droppedKeys);
    } catch (const FormatError& e) {
        // Keep the broken file for inspection next to the new one; never overwrite it.
        report.setAsidePath = setAsideName(m_filePath);
        if (!QFile::rename(m_filePath, report.setAsidePath))
            throw StateError(
                QStringLiteral("Cannot move the broken preference file %1 aside").arg(m_filePath));
        report.recoveredFromCorruptFile = true;
        report.problem = e.message();
        m_values.clear();
        return report;
    }
    if (!report.droppedKeys.isEmpty()) {
        // The file as it was stays beside the store; the store's own file loses the dropped keys
        // at the next rewrite, which is due now.
        report.setAsidePath = setAsideName(m_filePath);
        if (!QFile::copy(m_filePath, report.setAsidePath))
            throw StateError(QStringLiteral("Cannot copy the preference file %1 aside").arg(m_filePath));
        changed();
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
template <typename T>
std::optional<T> getAs(const QMap<QString, PreferenceValue>& values, const QString& key) {
    const auto it = values.constFind(key);
    if (it == values.cend())
        return std::nullopt;
    if (const T* v = std::get_if<T>(&*it))
        return *v;
    return std::nullopt;
}
} // namespace

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    return getAs<bool>(m_values, key);
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    return getAs<qint64>(m_values, key);
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    if (auto d = getAs<double>(m_values, key))
        return d;
    if (auto i = getAs<qint64>(m_values, key))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    return getAs<QString>(m_values, key);
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    return getAs<QStringList>(m_values, key);
}

QByteArray PreferenceStore::toJson() const {
    // The members in key order, as a QJsonObject of them all would write them; each one
    // is written once after it changed, not at every rewrite.
    QByteArray out("{\n");
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        auto cached = m_memberJson.constFind(it.key());
        if (cached == m_memberJson.cend())
            cached = m_memberJson.insert(it.key(), memberJson(it.key(), it.value()));
        if (it != m_values.cbegin())
            out.append(",\n");
        out.append(*cached);
    }
    out.append(m_values.isEmpty() ? "}\n" : "\n}\n");
    return out;
}

// Completes when every change made so far is in the file, or throws the error of the rewrite
// that should have carried them.
class PreferenceStore::Written {
  public:
    Written(PreferenceStore& store, qint64 generation) : m_store(store), m_generation(generation) {}
    [[nodiscard]] bool await_ready() const noexcept { return m_store.m_writtenGeneration >= m_generation; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_store.m_waiters.push_back(Waiter{m_generation, handle, &m_error});
    }
    void await_resume() const {
        if (!m_error.isEmpty())
            throw StateError(m_error);
    }

  private:
    PreferenceStore& m_store;
    qint64 m_generation;
    QString m_error;
};

PreferenceStore::Written PreferenceStore::written() {
    return Written(*this, m_generation);
}

void PreferenceStore::changed() {
    ++m_generation;
    scheduleWrite();
}

void PreferenceStore::scheduleWrite() {
    // One rewrite at a time; changes made meanwhile wait for the next one.
    if (m_writeScheduled || m_inFlight.valid())
        return;
    m_writeScheduled = true;
    QTimer::singleShot(0, m_context.get(), [this] { startWrite(); });
}

void PreferenceStore::startWrite() {
    m_writeScheduled = false;
    if (m_writtenGeneration == m_generation)
        return;
    m_inFlightGeneration = m_generation;
    m_inFlight = std::async(std::launch::async,
                            [this, context = m_context.get(), path = m_filePath, bytes = toJson()] {
                                QString error = writeAtomically(path, bytes);
                                // Back on the UI thread. The destructor waits for this task before it deletes
                                // the context, and with it the queued call.
                                QMetaObject::invokeMethod(
                                    context, [this] { finishWrite(); }, Qt::QueuedConnection);
                                return error;
                            });
}

void PreferenceStore::finishWrite() {
    const QString error = m_inFlight.get();
    const qint64 covered = m_inFlightGeneration;
    if (error.isEmpty())
        m_writtenGeneration = covered;
    std::vector<Waiter> done;
    std::vector<Waiter> waiting;
    for (const Waiter& w : m_waiters)
        (w.generation <= covered ? done : waiting).push_back(w);
    m_waiters = std::move(waiting);
    if (!error.isEmpty()) {
        if (done.empty())
            kPreferenceStoreLog.warning(QStringLiteral("Cannot save the preferences"), error);
        for (const Waiter& w : done)
            *w.error = error;
    }
    if (m_generation > covered)
        scheduleWrite();
    // Last: a resumed caller may go on to destroy the store.
    for (const Waiter& w : done)
        w.handle.resume();
}

void PreferenceStore::setNow(const QString& key, PreferenceValue value) {
    m_values.insert(key, std::move(value));
    m_memberJson.remove(key);
    changed();
}

void PreferenceStore::removeNow(const QString& key) {
    m_values.remove(key);
    m_memberJson.remove(key);
    changed();
}

QCoro::Task<void> PreferenceStore::set(QString key, PreferenceValue value) {
    setNow(key, std::move(value));
    co_await written();
}

QCoro::Task<void> PreferenceStore::remove(QString key) {
    removeNow(key);
    co_await written();
}

} // namespace lw
