// SPDX-License-Identifier: MIT
#include "templatepages/inputs/DateTimeInputModel.h"

#include "i18n/Translations.h"

#include <QHashFunctions>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Runs the picker sequence of a date, time or datetime field and turns its outcome into text in
// the field's pattern. pick() fixes a starting moment and opens the first stage; chooseDate() and
// chooseTime() act only in their own stage, and finish() ends the sequence, writes and reports. A
// datetime passes through both stages, with m_chosenDay carrying the day from the first to the
// second. Apart from that, start() and update() rewrite an already readable value into the pattern
// without a report.
QString dateTimeUiText(const QString& key) {
    return TranslationSettings::instance().currentTranslations()->text(key);
}

// Results are built in UTC so that the wall-clock fields print exactly as chosen, also on a day
// whose local midnight falls into a daylight-saving gap.
QDateTime wallClock(QDate day, QTime time) {
    return QDateTime(day, time, Qt::UTC);
}

} // namespace

DateTimeInputModel::DateTimeInputModel(QObject* parent) : FieldInputModel(parent) {}

void DateTimeInputModel::setClock(Clock clock) {
    m_clock = std::move(clock);
}

QDateTime DateTimeInputModel::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

TemplateDateTimeKind DateTimeInputModel::kind() const {
    // Date stands in while no field is attached, so the name, icon and tip still have a value.
    return field() ? dateTimeKindOf(field()->type) : TemplateDateTimeKind::Date;
}

QString DateTimeInputModel::kindName() const {
    switch (kind()) {
    case TemplateDateTimeKind::Time:
        return u"time"_s;
    case TemplateDateTimeKind::Datetime:
        return u"datetime"_s;
    case TemplateDateTimeKind::Date:
        break;
    }
    return u"date"_s;
}

int DateTimeInputModel::iconCodePoint() const {
    switch (kind()) {
    case TemplateDateTimeKind::Time:
        return kTimeIcon;
    case TemplateDateTimeKind::Datetime:
        return kDateTimeIcon;
    case TemplateDateTimeKind::Date:
        break;
    }
    return kDateIcon;
}

QString DateTimeInputModel::pickerTip() const {
    switch (kind()) {
    case TemplateDateTimeKind::Time:
        return dateTimeUiText(u"inputSelectTime"_s);
    case TemplateDateTimeKind::Datetime:
        return dateTimeUiText(u"inputSelectDateTime"_s);
    case TemplateDateTimeKind::Date:
        break;
    }
    return dateTimeUiText(u"inputSelectDate"_s);
}

QString DateTimeInputModel::pickerStage() const {
    switch (m_stage) {
    case Stage::Date:
        return u"date"_s;
    case Stage::Time:
        return u"time"_s;
    case Stage::None:
        break;
    }
    return {};
}

std::optional<QDateTime> DateTimeInputModel::readDateTimeInput(const QString& text) const {
    if (!field())
        return std::nullopt;
    const QString pattern =
        field()->dateTimeFormat.isEmpty() ? DateTimeFormats::defaultPattern(kind()) : field()->dateTimeFormat;
    return m_formats.parseDateTimeValue(kind(), pattern, text);
}

QString DateTimeInputModel::formatDateTimeInput(const QDateTime& moment) const {
    if (!field() || !moment.isValid())
        return {};
    const QString pattern =
        field()->dateTimeFormat.isEmpty() ? DateTimeFormats::defaultPattern(kind()) : field()->dateTimeFormat;
    const DateTimePattern* formatter = m_formats.dateFormatFor(pattern);
    return formatter ? formatter->format(moment) : QString();
}

void DateTimeInputModel::normalizeDateTimeInput() {
    // Text that cannot be read, or a moment that prints as nothing, leaves the raw value untouched
    // instead of clearing it.
    const std::optional<QDateTime> moment = readDateTimeInput(text());
    const QString normalized = moment ? formatDateTimeInput(*moment) : QString();
    if (!normalized.isEmpty())
        setDateTimeInputValue(normalized, false);
}

void DateTimeInputModel::setDateTimeInputValue(const QString& text, bool reportIt) {
    setFieldText(text);
    if (reportIt)
        report();
}

QDateTime DateTimeInputModel::dateTimeInputStart() const {
    if (std::optional<QDateTime> moment = readDateTimeInput(text()))
        return *moment;
    const QDateTime current = now();
    // A time needs some day to be a moment; this is the same one chooseTime() uses. Seconds are
    // dropped, so 14:37:52 starts the dialog at 14:37.
    if (kind() == TemplateDateTimeKind::Time)
        return wallClock(QDate(2000, 1, 1), QTime(current.time().hour(), current.time().minute()));
    return current;
}

void DateTimeInputModel::start() {
    // These three record what the value was settled for, and update() compares against them. The
    // controller pointer is kept for that comparison and not dereferenced.
    m_settledController = field() ? field()->controller.get() : nullptr;
    m_settledFormat = field() ? field()->dateTimeFormat : QString();
    m_settledType = field() ? std::optional(field()->type) : std::nullopt;
    normalizeDateTimeInput();
}

void DateTimeInputModel::update() {
    if (!field())
        return;
    // refresh() also arrives for page rebuilds that leave this field alone; without this check
    // each would parse and rewrite the text again.
    if (field()->controller.get() == m_settledController && field()->dateTimeFormat == m_settledFormat &&
        m_settledType == field()->type)
        return;
    start();
}

size_t DateTimeInputModel::inlineWidthKey() const {
    return qHashMulti(0, text(), hint());
}

qreal DateTimeInputModel::computeInlineWidth() const {
    const QString raw = text();
    const qreal w = measure(raw.isEmpty() ? hint() : raw);
    // The lower bound is 52 + 28 = 80 px: a 100 px text gives 152, a 10 px text gives 80 rather
    // than 62.
    return clampInlineWidth(w + kInlineExtra, kInlineExtra + 28, windowWidth());
}

void DateTimeInputModel::setStage(Stage stage) {
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT pickerStageChanged();
}

void DateTimeInputModel::pick() {
    // A tap during a running sequence is ignored, so it cannot replace m_start or m_chosenDay
    // halfway.
    if (!field() || preview() || m_stage != Stage::None)
        return;
    Q_EMIT focusRequested(true);
    // Read once per sequence: the time stage of a datetime takes its hour and minute from this
    // moment too.
    m_start = dateTimeInputStart();
    m_chosenDay = QDate();
    // The hold on the docked window spans the whole sequence, both dialogs of a datetime.
    openPicker();
    if (kind() == TemplateDateTimeKind::Time) {
        beginTimeStage();
        return;
    }
    // The dialog's state is set before the stage changes, because pickerStageChanged makes the
    // view show it.
    m_datePicker.reset(m_start.date());
    setStage(Stage::Date);
}

void DateTimeInputModel::beginTimeStage() {
    m_timePicker.reset(m_start.time().hour(), m_start.time().minute());
    setStage(Stage::Time);
}

void DateTimeInputModel::chooseDate(QDate day) {
    if (m_stage != Stage::Date || !day.isValid())
        return;
    day = DatePickerModel::clamp(day);
    if (kind() == TemplateDateTimeKind::Date) {
        finish(wallClock(day, QTime(0, 0)));
        return;
    }
    m_chosenDay = day;
    // Goes from Date to Time without passing None or calling pickerClosed(), so the window hold
    // continues between the dialogs.
    beginTimeStage();
}

void DateTimeInputModel::confirmDate() {
    chooseDate(m_datePicker.selectedDate());
}

void DateTimeInputModel::chooseTime(int hour, int minute) {
    if (m_stage != Stage::Time || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    // For a datetime, chooseDate() stored the day before it began this stage.
    const QDate day = kind() == TemplateDateTimeKind::Time ? QDate(2000, 1, 1) : m_chosenDay;
    finish(wallClock(day, QTime(hour, minute)));
}

void DateTimeInputModel::confirmTime() {
    chooseTime(m_timePicker.hour(), m_timePicker.minute());
}

void DateTimeInputModel::cancelPicker() {
    if (m_stage == Stage::None)
        return;
    setStage(Stage::None);
    pickerClosed();
}

void DateTimeInputModel::finish(const QDateTime& result) {
    // The stage ends before the write, so whoever hears the report finds no picker stage active.
    // pickerClosed() comes last, also when nothing was printed, so the hold is released either
    // way.
    setStage(Stage::None);
    // Choosing the value it already has writes nothing but is still reported.
    if (const QString printed = formatDateTimeInput(result); !printed.isEmpty())
        setDateTimeInputValue(printed, true);
    pickerClosed();
}

} // namespace lw
