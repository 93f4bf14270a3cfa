// SPDX-License-Identifier: MIT
#include "engine/time/DateTime.h"

#include "engine/time/DateTimeTextConverter.h"

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Converts DateTime's microsecond count from and to QDateTime, the system clock and display text.
// The instant passes through unchanged apart from rounding; the zone kind goes along as a label.
DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, Zone zone) {
    return DateTime(TimePoint(std::chrono::microseconds(microseconds)), zone);
}

DateTime DateTime::fromQDateTime(const QDateTime& time) {
    // A QDateTime with a fixed offset or a named zone also becomes Local; its instant stays right.
    return fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000,
                                      time.timeSpec() == Qt::UTC ? Zone::Utc : Zone::Local);
}

DateTime DateTime::currentUtc() {
    return DateTime(std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()),
                    Zone::Utc);
}

qint64 DateTime::millisecondsSinceEpoch() const {
    // Floor, not a plain division, which would round toward zero: -1 microsecond gives -1
    // millisecond, not 0.
    return std::chrono::floor<std::chrono::milliseconds>(m_instant).time_since_epoch().count();
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), isUtc() ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toString() const {
    QString text = DateTimeTextConverter::toText(*this);
    text[10] = u' ';
    if (isUtc())
        return text;
    // Shift by the local offset at that instant and drop the zone letter.
    const qint64 offsetSeconds =
        QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::LocalTime).offsetFromUtc();
    // toText() prints in UTC, so the instant itself is moved to make it print the wall time:
    // 08:15Z with an offset of 3600 prints 09:15. The moved value is no real instant and must not
    // leave this method.
    QString local = DateTimeTextConverter::toText(DateTime(m_instant + std::chrono::seconds(offsetSeconds)));
    local[10] = u' ';
    local.chop(1);
    return local;
}

} // namespace lw
