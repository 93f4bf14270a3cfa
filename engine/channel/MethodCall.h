// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace lw {

// Plain values for a method call and the answer to it. Answers come from three factories over a
// private constructor, so only an error gets a code and a message; in the other kinds both stay
// null strings.
struct MethodCall {
    QString method;
    QVariant arguments;
};

// What a handler answers: a value, an error, or "not implemented".
class MethodResult {
  public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(QVariant value = {}) { return MethodResult(Kind::Success, std::move(value)); }
    static MethodResult error(QString code, QString message = {}, QVariant details = {}) {
        MethodResult r(Kind::Error, std::move(details));
        r.m_code = std::move(code);
        r.m_message = std::move(message);
        return r;
    }
    static MethodResult notImplemented() { return MethodResult(Kind::NotImplemented, {}); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The success value, or the error details.
    [[nodiscard]] const QVariant& value() const { return m_value; }
    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] const QString& message() const { return m_message; }

    // Compares all four fields. Qt counts a null and an empty message as equal, although
    // encodeResult() writes them differently.
    bool operator==(const MethodResult&) const = default;

  private:
    MethodResult(Kind kind, QVariant value) : m_kind(kind), m_value(std::move(value)) {}
    Kind m_kind;
    QVariant m_value;
    QString m_code;
    QString m_message;
};

} // namespace lw
