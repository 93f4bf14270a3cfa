// SPDX-License-Identifier: MIT
#include "templates/DateTimeFormats.h"

#include "templates/TemplateText.h"

namespace lw {

namespace {

// ISO-8601 date or date-time. The wall-clock fields are kept as written (an offset or "Z" does
// not shift them), so a value prints as the user typed it.
std::optional<QDateTime> parseIso(const QString& t) {
    const QDate date = QDate::fromString(t, Qt::ISODate);
    // The length check passes text that goes on after the date to the date-time reading below, so
    // that its time is not lost.
    if (date.isValid() && t.size() == 10)
        return QDateTime(date, QTime(0, 0));
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // "2024-03-01 14:30": a space in place of the "T".
        if (t.size() > 10 && t[10] == u' ') {
            QString withT = t;
            withT[10] = u'T';
            dt = QDateTime::fromString(withT, Qt::ISODateWithMs);
        }
    }
    if (!dt.isValid())
        return std::nullopt;
    // Rebuilt from the date and time alone, which leaves out the offset: "2024-03-01T14:30:00Z"
    // becomes 14:30 local time.
    return QDateTime(dt.date(), dt.time());
}

} // namespace

QString DateTimeFormats::defaultPattern(TemplateDateTimeKind kind) {
    switch (kind) {
    case TemplateDateTimeKind::Date:
        return QStringLiteral("yyyy-MM-dd");
    case TemplateDateTimeKind::Time:
        return QStringLiteral("HH:mm");
    case TemplateDateTimeKind::Datetime:
        return QStringLiteral("yyyy-MM-dd HH:mm");
    }
    return {};
}

// A pattern that does not compile is cached as an empty optional, so it is not tried again. The
// pointer refers into the hash, and a later insertion may move the entries; use it at once and do
// not store it.
const DateTimePattern* DateTimeFormats::dateFormatFor(const QString& pattern) {
    auto it = m_dateFormatCache.find(pattern);
    if (it == m_dateFormatCache.end())
        it = m_dateFormatCache.insert(pattern, DateTimePattern::compile(pattern));
    return it->has_value() ? &**it : nullptr;
}

QString DateTimeFormats::resolveDateTimeFormat(TemplateDateTimeKind kind, const QString& pattern) {
    // The kind belongs in the key because the same blank or invalid pattern resolves to a
    // different default for each kind.
    const QString key = QString::number(static_cast<int>(kind)) + pattern;
    if (const auto it = m_resolvedFormatCache.constFind(key); it != m_resolvedFormatCache.constEnd())
        return *it;
    // The default stands unless the trimmed pattern compiles: "dd.MM.yyyy" is kept, while
    // "DD.MM.YYYY" falls back, as D and Y are not supported letters.
    QString resolved = defaultPattern(kind);
    const QString p = TemplateText::trimmed(pattern);
    if (!p.isEmpty()) {
        // The sample moment proves the pattern formats; a compiled pattern always does.
        if (const DateTimePattern* formatter = dateFormatFor(p)) {
            (void)formatter->format(QDateTime(QDate(2000, 1, 2), QTime(3, 4, 5)));
            resolved = p;
        }
    }
    m_resolvedFormatCache.insert(key, resolved);
    return resolved;
}

std::optional<QDateTime> DateTimeFormats::parseDateTimeValue(TemplateDateTimeKind kind,
                                                             const QString& resolved, QStringView text) {
    const QString t = TemplateText::trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    // The field's own pattern goes first, so text that would also read as ISO is taken the way the
    // field prints it.
    if (const DateTimePattern* formatter = dateFormatFor(resolved)) {
        if (auto moment = formatter->parse(t))
            return moment;
    }
    if (kind != TemplateDateTimeKind::Time)
        return parseIso(t);
    // H:MM or HH:MM.
    const qsizetype colon = t.indexOf(u':');
    // Minutes need exactly two digits: "9:05" has its colon at 1 and length 4 and passes, while
    // "9:5" is refused.
    if (colon < 1 || colon > 2 || t.size() != colon + 3)
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i != colon && !TemplateText::isAsciiDigit(t[i]))
            return std::nullopt;
    }
    const int hour = t.left(colon).toInt();
    const int minute = t.mid(colon + 1).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    // The date only fills the slot; a time field has no use for it.
    return QDateTime(QDate(2000, 1, 1), QTime(hour, minute));
}

// Reading is wider than printing, so this also normalises: with "dd.MM.yyyy", "2024-03-01" fails
// the pattern, reads as ISO and prints as "01.03.2024".
QString DateTimeFormats::formatDateTimeValue(TemplateDateTimeKind kind, const QString& pattern,
                                             QStringView text) {
    const QString resolved = resolveDateTimeFormat(kind, pattern);
    const auto moment = parseDateTimeValue(kind, resolved, text);
    if (!moment)
        return {};
    const DateTimePattern* formatter = dateFormatFor(resolved);
    return formatter ? formatter->format(*moment) : QString();
}

} // namespace lw
