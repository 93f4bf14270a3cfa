// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/DatePickerModel.h"
#include "templatepages/inputs/FieldInputModel.h"
#include "templatepages/inputs/TimePickerModel.h"
#include "templates/DateTimeFormats.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace lw {

// The control of date, time and datetime fields. The value is never typed: the picker button
// (or a tap on the field) runs the picker sequence (a day, a time, or a day and then a time),
// and the result is written in the field's pattern. The model drives the sequence; the view
// shows the dialog of the current stage and hands back what the user chose or that they
// cancelled.
class DateTimeInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    // "date", "time" or "datetime".
    Q_PROPERTY(QString kind READ kindName NOTIFY fieldChanged)
    Q_PROPERTY(int iconCodePoint READ iconCodePoint NOTIFY fieldChanged)
    Q_PROPERTY(QString pickerTip READ pickerTip NOTIFY fieldChanged)
    // The dialog to show: "date", "time" or "" for none.
    Q_PROPERTY(QString pickerStage READ pickerStage NOTIFY pickerStageChanged)
    // The dialogs' state; set up by the model when their stage begins.
    Q_PROPERTY(DatePickerModel* datePicker READ datePicker CONSTANT)
    Q_PROPERTY(TimePickerModel* timePicker READ timePicker CONSTANT)

  public:
    using Clock = std::function<QDateTime()>;

    // Glyphs of the shipped Material Icons font: calendar_today (the font has no
    // calendar_month), access_time and event.
    static constexpr int kDateIcon = 0xE935;
    static constexpr int kTimeIcon = 0xE192;
    static constexpr int kDateTimeIcon = 0xE878;
    // Room of the picker button and the padding beside the text of an inline control.
    static constexpr qreal kInlineExtra = 52;

    explicit DateTimeInputModel(QObject* parent = nullptr);

    // Where "now" comes from; the system clock (local time) unless set.
    void setClock(Clock clock);

    [[nodiscard]] TemplateDateTimeKind kind() const;
    [[nodiscard]] QString kindName() const;
    [[nodiscard]] int iconCodePoint() const;
    [[nodiscard]] QString pickerTip() const;
    [[nodiscard]] QString pickerStage() const;
    [[nodiscard]] DatePickerModel* datePicker() { return &m_datePicker; }
    [[nodiscard]] TimePickerModel* timePicker() { return &m_timePicker; }

    // The field's value read with its pattern, then as ISO-8601 (dates) or H:MM (times).
    [[nodiscard]] std::optional<QDateTime> readDateTimeInput(const QString& text) const;
    // "" when the moment does not print.
    [[nodiscard]] QString formatDateTimeInput(const QDateTime& moment) const;
    // A readable raw value is rewritten in the field's pattern; nothing is reported.
    void normalizeDateTimeInput();
    void setDateTimeInputValue(const QString& text, bool reportIt);
    // Where the pickers start: the raw value, else now (for a time, 1 January 2000 at the
    // current hour and minute).
    [[nodiscard]] QDateTime dateTimeInputStart() const;

    // The picker sequence, from the field's tap or its button.
    Q_INVOKABLE void pick();
    // The date dialog's OK: its selected day. A datetime goes on to the time stage.
    Q_INVOKABLE void chooseDate(QDate day);
    Q_INVOKABLE void confirmDate();
    // The time dialog's OK; ends the sequence with a result.
    Q_INVOKABLE void chooseTime(int hour, int minute);
    Q_INVOKABLE void confirmTime();
    // Either dialog dismissed: the sequence ends and nothing changes.
    Q_INVOKABLE void cancelPicker();

  Q_SIGNALS:
    void pickerStageChanged();

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override { return isDateType(type); }
    void start() override;
    void update() override;
    [[nodiscard]] qreal computeInlineWidth() const override;
    [[nodiscard]] size_t inlineWidthKey() const override;

  private:
    enum class Stage { None, Date, Time };

    void setStage(Stage stage);
    void beginTimeStage();
    void finish(const QDateTime& result);
    [[nodiscard]] QDateTime now() const;

    mutable DateTimeFormats m_formats;
    Clock m_clock;
    DatePickerModel m_datePicker;
    TimePickerModel m_timePicker;
    Stage m_stage = Stage::None;
    QDate m_chosenDay;
    QDateTime m_start;
    // What the value was last settled for: a rebuild with the same ones changes nothing.
    const TemplateFieldController* m_settledController = nullptr;
    QString m_settledFormat;
    std::optional<TemplateFieldType> m_settledType;
};

} // namespace lw
