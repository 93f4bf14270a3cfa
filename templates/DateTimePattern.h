// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace lw {

// A date pattern in the common Unicode date-field letters, compiled once. Qt's own date formatting
// uses other letters (ddd for the weekday, AP for the day period) and accepts any pattern, so the
// subset that templates may use is checked and interpreted here:
//   y yy yyyy (year), M MM MMM MMMM and L.. (month), d dd (day), E EEE EEEE (weekday),
//   a (AM/PM), H HH (0-23), k kk (1-24), h hh (1-12), K KK (0-11), m mm, s ss,
//   S.. (fraction of a second), 'quoted text' and '' for an apostrophe.
// Any other ASCII letter, a field of an unsupported width or an unclosed quote makes the pattern
// invalid. Month and weekday names are English.
class DateTimePattern {
  public:
    // None when the pattern is not valid.
    [[nodiscard]] static std::optional<DateTimePattern> compile(QStringView pattern);

    [[nodiscard]] QString format(const QDateTime& moment) const;
    // The whole text must fit the pattern; none otherwise or when a value is out of range.
    // Fields the pattern does not hold read as 1 January 1970, 00:00:00. Local time.
    [[nodiscard]] std::optional<QDateTime> parse(QStringView text) const;

  private:
    struct Element {
        QChar letter; // null for literal text
        int count = 0;
        QString literal;
    };
    QList<Element> m_elements;
};

} // namespace lw
