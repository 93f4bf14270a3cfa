// SPDX-License-Identifier: MIT
#include "engine/log/Logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace lw {

namespace {

// Filters log records against one process-wide threshold and hands those that pass to a single
// replaceable sink. Logger::log checks the threshold, stamps the record and publishes it; Qt's
// messages take the same path once the handler is installed. The threshold is atomic and read
// without a lock, while a mutex guards the sink and stays held while it runs. Until setSink
// supplies a sink, published records are dropped.
std::atomic<int> g_threshold{static_cast<int>(LogLevel::Info)};

// Built on first use, like the sink below, so code that logs during static initialization finds
// both ready.
QMutex& sinkMutex() {
    static QMutex mutex;
    return mutex;
}

LogRoot::Sink& sink() {
    static LogRoot::Sink s;
    return s;
}

LogLevel levelOfQtMessage(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::Fine;
    case QtInfoMsg:
        return LogLevel::Info;
    case QtWarningMsg:
        return LogLevel::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::Severe;
    }
    return LogLevel::Info;
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* category = context.category ? context.category : "default";
    const QString name =
        qstrcmp(category, "default") == 0 ? QStringLiteral("Qt") : QString::fromUtf8(category);
    Logger(name).log(levelOfQtMessage(type), message);
    if (type == QtFatalMsg) {
        // abort() need not flush stdio, so buffered output is written out first.
        std::fflush(stdout);
        std::abort();
    }
}

} // namespace

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Finest:
        return QStringLiteral("FINEST");
    case LogLevel::Finer:
        return QStringLiteral("FINER");
    case LogLevel::Fine:
        return QStringLiteral("FINE");
    case LogLevel::Config:
        return QStringLiteral("CONFIG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Severe:
        return QStringLiteral("SEVERE");
    case LogLevel::Shout:
        return QStringLiteral("SHOUT");
    case LogLevel::Off:
        return QStringLiteral("OFF");
    }
    // A value between the named levels prints as its number: 850 gives "850".
    return QString::number(static_cast<int>(level));
}

QString formatLogRecord(const LogRecord& record) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(record.time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000000);
    long long micros = sinceEpoch % 1000000;
    // Division truncates towards zero, so a time before 1970 can leave a negative remainder: -1 µs
    // splits into 0 s and -1, corrected to -1 s and 999999.
    if (micros < 0) {
        micros += 1000000;
        --seconds;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03lld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, micros / 1000);
    QString line = QString::fromLatin1(stamp);
    // 123045 µs gives ".123" above and "045" here; 123000 stays ".123".
    if (micros % 1000 != 0)
        line += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    line += QLatin1Char(' ');
    line += (QLatin1Char('[') + logLevelName(record.level) + QLatin1Char(']'))
                .rightJustified(9, QLatin1Char(' '));
    line += QStringLiteral(" [") + record.loggerName + QStringLiteral("] ") + record.message;
    if (record.error)
        line += QLatin1Char('\n') + *record.error;
    if (record.stackTrace)
        line += QLatin1Char('\n') + *record.stackTrace;
    return line;
}

void printLogRecord(const LogRecord& record) {
    // One write per record, past stdio's buffer: another process writing into the same
    // file (a test harness, a child) or the same descriptor shared with standard error
    // can land between two records but never inside one.
    const QByteArray bytes = formatLogRecord(record).toUtf8() + '\n';
    // Empties stdio's buffer first, so earlier printf output keeps its place ahead of this record.
    std::fflush(stdout);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // Any other failure drops the rest of the record without telling the caller.
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

void LogRoot::setThreshold(LogLevel level) {
    g_threshold.store(static_cast<int>(level));
}

LogLevel LogRoot::threshold() {
    return static_cast<LogLevel>(g_threshold.load());
}

bool LogRoot::isLoggable(LogLevel level) {
    // The second test matters for a record of level Off itself, which would otherwise pass a
    // threshold of Off (2000 >= 2000).
    return static_cast<int>(level) >= g_threshold.load() && threshold() != LogLevel::Off;
}

void LogRoot::setSink(Sink s) {
    // Waits for a running sink call to end, so the old sink is not called after this returns.
    QMutexLocker lock(&sinkMutex());
    sink() = std::move(s);
}

// Leaves the threshold check to log(). The mutex is not recursive: the sink gets one record at a
// time and must not publish or call setSink itself, or it would wait forever.
void LogRoot::publish(const LogRecord& record) {
    QMutexLocker lock(&sinkMutex());
    if (sink())
        sink()(record);
}

void LogRoot::installQtMessageHandler() {
    qInstallMessageHandler(qtMessageHandler);
}

void Logger::log(LogLevel level, const QString& message, std::optional<QString> error,
                 std::optional<QString> stackTrace) const {
    if (!LogRoot::isLoggable(level))
        return;
    LogRecord record;
    record.level = level;
    record.message = message;
    record.loggerName = m_name;
    // Taken before waiting for the sink's lock, so records from different threads can arrive
    // slightly out of time order.
    record.time = std::chrono::system_clock::now();
    record.error = std::move(error);
    record.stackTrace = std::move(stackTrace);
    LogRoot::publish(record);
}

} // namespace lw
