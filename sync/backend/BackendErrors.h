// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace lw {

// The backend refused an authentication request, or a session is missing or unusable.
// Callers show message(); code is the auth service's error code when it sent one.
class AuthError : public AppError {
  public:
    explicit AuthError(const QString& message, int status = 0, QString code = {})
        : AppError(message), m_status(status), m_code(std::move(code)) {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString& code() const { return m_code; }

  private:
    int m_status;
    QString m_code;
};

// The auth service could not be reached or failed on its side (network, time-out,
// status 5xx): worth retrying, and never a reason to sign the user out.
class AuthRetryableFetchError : public AppError {
  public:
    explicit AuthRetryableFetchError(const QString& message, int status = 0)
        : AppError(message), m_status(status) {}
    [[nodiscard]] int status() const { return m_status; }

  private:
    int m_status;
};

// A REST or procedure request the backend refused: code is the database's SQLSTATE or
// the REST layer's own code, none for gateway answers.
class RestError : public AppError {
  public:
    RestError(const QString& message, int status, std::optional<QString> code,
              std::optional<QString> details = std::nullopt, std::optional<QString> hint = std::nullopt)
        : AppError(message), m_status(status), m_code(std::move(code)), m_details(std::move(details)),
          m_hint(std::move(hint)) {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const std::optional<QString>& code() const { return m_code; }
    [[nodiscard]] const std::optional<QString>& details() const { return m_details; }
    [[nodiscard]] const std::optional<QString>& hint() const { return m_hint; }

  private:
    int m_status;
    std::optional<QString> m_code;
    std::optional<QString> m_details;
    std::optional<QString> m_hint;
};

// A backend function answered with a status outside 2xx.
class FunctionError : public AppError {
  public:
    FunctionError(int status, QJsonValue details, QString reason)
        : AppError(QStringLiteral("Function failed with status %1").arg(status)), m_status(status),
          m_details(std::move(details)), m_reason(std::move(reason)) {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QJsonValue& details() const { return m_details; }
    [[nodiscard]] const QString& reason() const { return m_reason; }

  private:
    int m_status;
    QJsonValue m_details;
    QString m_reason;
};

// A REST or function request that never got an answer (network failure, time-out).
class BackendNetworkError : public AppError {
  public:
    using AppError::AppError;
};

} // namespace lw
