// SPDX-License-Identifier: MIT
#pragma once

#include "templates/DateTimePattern.h"
#include "templates/TemplateTypes.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace lw {

// Resolved patterns and compiled formatters of date, time and datetime fields. One instance lives
// as long as the page that parses and shows templates, so a pattern is tested only once.
class DateTimeFormats {
  public:
    DateTimeFormats() = default;
    DateTimeFormats(const DateTimeFormats&) = delete;
    DateTimeFormats& operator=(const DateTimeFormats&) = delete;

    // "yyyy-MM-dd", "HH:mm" or "yyyy-MM-dd HH:mm".
    [[nodiscard]] static QString defaultPattern(TemplateDateTimeKind kind);

    // The written pattern when it formats the sample moment, else the kind's default. Cached.
    [[nodiscard]] QString resolveDateTimeFormat(TemplateDateTimeKind kind, const QString& pattern);
    // The text read and printed with the resolved pattern; "" when it does not read.
    [[nodiscard]] QString formatDateTimeValue(TemplateDateTimeKind kind, const QString& pattern,
                                              QStringView text);
    // Reads with the resolved pattern, then as ISO-8601 (dates) or H:MM (times).
    [[nodiscard]] std::optional<QDateTime> parseDateTimeValue(TemplateDateTimeKind kind,
                                                              const QString& resolved, QStringView text);
    // The compiled pattern, or null when it is not valid. Cached.
    [[nodiscard]] const DateTimePattern* dateFormatFor(const QString& pattern);

  private:
    QHash<QString, QString> m_resolvedFormatCache; // key: kind digit + pattern
    QHash<QString, std::optional<DateTimePattern>> m_dateFormatCache;
};

} // namespace lw
