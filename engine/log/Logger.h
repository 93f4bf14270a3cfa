// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace lw {

// Level values of the hierarchical logging facility. One root threshold applies to
// every named logger; records below it are dropped before they are formatted.
enum class LogLevel : int {
    All = 0,
    Finest = 300,
    Finer = 400,
    Fine = 500,
    Config = 700,
    Info = 800,
    Warning = 900,
    Severe = 1000,
    Shout = 1200,
    Off = 2000,
};

[[nodiscard]] QString logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QString loggerName;
    std::chrono::system_clock::time_point time;
    std::optional<QString> error;
    std::optional<QString> stackTrace;
};

// One line per record: local time with milliseconds (and microseconds when not zero),
// the level in brackets right-aligned in 9 characters, the logger name in brackets and
// the message; error and stack trace follow on lines of their own.
[[nodiscard]] QString formatLogRecord(const LogRecord& record);

// Prints the formatted record to standard output.
void printLogRecord(const LogRecord& record);

// The root of every named logger.
class LogRoot {
  public:
    using Sink = std::function<void(const LogRecord&)>;

    static void setThreshold(LogLevel level);
    [[nodiscard]] static LogLevel threshold();
    [[nodiscard]] static bool isLoggable(LogLevel level);

    // Replaces the one subscriber of the root's records (printLogRecord in the app).
    static void setSink(Sink sink);
    static void publish(const LogRecord& record);

    // Routes Qt's own messages (qDebug, qWarning, QML warnings, ...) into named
    // loggers named after their category.
    static void installQtMessageHandler();
};

class Logger {
  public:
    explicit Logger(QString name) : m_name(std::move(name)) {}

    [[nodiscard]] const QString& name() const { return m_name; }

    void log(LogLevel level, const QString& message, std::optional<QString> error = std::nullopt,
             std::optional<QString> stackTrace = std::nullopt) const;

    void fine(const QString& message) const { log(LogLevel::Fine, message); }
    void info(const QString& message) const { log(LogLevel::Info, message); }
    void warning(const QString& message, std::optional<QString> error = std::nullopt,
                 std::optional<QString> stackTrace = std::nullopt) const {
        log(LogLevel::Warning, message, std::move(error), std::move(stackTrace));
    }
    void severe(const QString& message, std::optional<QString> error = std::nullopt,
                std::optional<QString> stackTrace = std::nullopt) const {
        log(LogLevel::Severe, message, std::move(error), std::move(stackTrace));
    }

  private:
    QString m_name;
};

} // namespace lw
