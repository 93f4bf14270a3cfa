// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace lw {

// One field a write was refused for.
struct IntegrityIssue {
    enum class Reason {
        MissingRequired, // absent on insert
        NullNotAllowed,  // present NULL in a column that is not nullable
    };

    QString field;
    Reason reason = Reason::MissingRequired;

    [[nodiscard]] QString reasonText() const {
        return reason == Reason::MissingRequired
                   ? QStringLiteral("a required value is missing")
                   : QStringLiteral("the column is not nullable and has no default");
    }

    friend bool operator==(const IntegrityIssue&, const IntegrityIssue&) = default;
};

// A write refused before anything was written. The message lists every reported field:
// "Invalid data for prompt_categories: userId: a required value is missing; sortOrder: …"
class InvalidDataError : public std::runtime_error {
  public:
    InvalidDataError(QString table, QList<IntegrityIssue> issues)
        : std::runtime_error(message(table, issues).toStdString()), m_table(std::move(table)),
          m_issues(std::move(issues)) {}

    [[nodiscard]] const QString& table() const { return m_table; }
    [[nodiscard]] const QList<IntegrityIssue>& issues() const { return m_issues; }

    [[nodiscard]] static QString message(const QString& table, const QList<IntegrityIssue>& issues) {
        QStringList parts;
        for (const auto& issue : issues)
            parts.append(issue.field + QStringLiteral(": ") + issue.reasonText());
        return QStringLiteral("Invalid data for %1: %2").arg(table, parts.join(QStringLiteral("; ")));
    }

  private:
    QString m_table;
    QList<IntegrityIssue> m_issues;
};

} // namespace lw
