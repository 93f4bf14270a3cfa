// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QVariant>

namespace lw {

// An error answer of a channel call: code, message and optional details.
class PlatformException : public AppError {
  public:
    PlatformException(QString code, const QString& message = {}, QVariant details = {})
        : AppError(message.isEmpty() ? code : code + QStringLiteral(": ") + message), m_code(std::move(code)),
          m_text(message), m_details(std::move(details)) {}

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QVariant& details() const { return m_details; }

  private:
    QString m_code;
    QString m_text;
    QVariant m_details;
};

// The other side has no handler for the channel, or answered "not implemented".
class MissingPluginException : public AppError {
  public:
    MissingPluginException(const QString& method, const QString& channel)
        : AppError(
              QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel)) {}
};

} // namespace lw
