// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/StackTrace.h"

#include <QString>

#include <stdexcept>

namespace lw {

// Base of the application's own exceptions; carries the user- or log-facing text and
// the stack trace of where it was raised.
class AppError : public std::runtime_error {
  public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message),
          m_stackTrace(StackTrace::capture(1)) {}
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const StackTrace& stackTrace() const { return m_stackTrace; }

  private:
    QString m_message;
    StackTrace m_stackTrace;
};

// Configuration or state is not what an operation needs ("persistenceProvider not initialized").
class StateError : public AppError {
  public:
    using AppError::AppError;
};

// Input that does not have the expected form ("Invalid JSON file.").
class FormatError : public AppError {
  public:
    using AppError::AppError;
};

// The platform has no such facility at all (no global hotkeys on this desktop): nothing
// the user did or can retry, so callers note it and carry on without telling the user.
class UnavailableError : public AppError {
  public:
    using AppError::AppError;
};

// The text of any exception caught as std::exception, for logs and toasts.
[[nodiscard]] inline QString errorText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// The text of the exception being handled, for logs (call only inside a catch block):
// errorText() of a std::exception, "unknown error" for anything else.
[[nodiscard]] QString currentErrorText();

// The same of a stored exception.
[[nodiscard]] QString exceptionText(const std::exception_ptr& error);

// The stack trace for the log record of the exception being handled (call only inside a
// catch block): where it was raised for the application's own errors, else where it
// is being handled.
[[nodiscard]] QString currentStackTrace();

} // namespace lw
