// SPDX-License-Identifier: MIT
#include "templates/InsertFieldEntry.h"

namespace lw {

// Builds the rows of the insert-field menu from a set of words. A caller passes Texts, such as the
// one english() fills, to entries(), which joins each label with a fixed piece of field syntax
// into a bracketed snippet. The order of the titles and the row numbers used in entries() must
// stay in step, because a row finds its title by position alone.
InsertFieldEntry::Texts InsertFieldEntry::Texts::english() {
    Texts t;
    // Position matters: "Slider" is at index 12, where entries() looks for it. A shorter list
    // would still compile and leave the last titles empty.
    t.titles = {QStringLiteral("Text"),   QStringLiteral("Textarea"), QStringLiteral("Dropdown"),
                QStringLiteral("Radio"),  QStringLiteral("Select"),   QStringLiteral("Multiselect"),
                QStringLiteral("Cycler"), QStringLiteral("Checkbox"), QStringLiteral("Switch"),
                QStringLiteral("Toggle"), QStringLiteral("Number"),   QStringLiteral("Stepper"),
                QStringLiteral("Slider"), QStringLiteral("Color"),    QStringLiteral("Date"),
                QStringLiteral("Time"),   QStringLiteral("Datetime")};
    t.textLabel = QStringLiteral("Topic");
    t.choiceLabel = QStringLiteral("Choice");
    t.firstOption = QStringLiteral("Option 1");
    t.secondOption = QStringLiteral("Option 2");
    t.booleanLabel = QStringLiteral("Condition");
    t.numberLabel = QStringLiteral("Amount");
    t.colorLabel = QStringLiteral("Primary color");
    t.dateLabel = QStringLiteral("Event date");
    t.timeLabel = QStringLiteral("Start time");
    t.dateTimeLabel = QStringLiteral("Event start");
    return t;
}

QList<InsertFieldEntry> InsertFieldEntry::entries(const Texts& t) {
    using F = IconFont;
    // Shared tail of the five rows that list options, closing bracket included. With the English
    // words it is "Option 1|Option 2]", so the dropdown row becomes "[Choice|dropdown:Option
    // 1|Option 2]".
    const QString choices = t.firstOption + u'|' + t.secondOption + u']';
    // Adds only the opening bracket, so rest must bring the closing one. The label is also stored
    // as the placeholder, which therefore matches the snippet text right after "[". The row is not
    // range-checked and must be 0 to 16.
    auto entry = [&](int row, const QString& label, const QString& rest, F font, char32_t icon) {
        return InsertFieldEntry{t.titles[row], u'[' + label + rest, font, icon, label};
    };
    // List order is menu order. Moving a line keeps its title, since the number moves with it; a
    // new kind also needs a larger titles array.
    return {
        entry(0, t.textLabel, QStringLiteral("]"), F::MaterialDesignIcons, 0xF060E),
        entry(1, t.textLabel, QStringLiteral("|textarea(10, 20)]"), F::MaterialDesignIcons, 0xF1095),
        entry(2, t.choiceLabel, QStringLiteral("|dropdown:") + choices, F::MaterialIcons, 0xE098),
        entry(3, t.choiceLabel, QStringLiteral("|radio:") + choices, F::MaterialIcons, 0xF2E5),
        entry(4, t.choiceLabel, QStringLiteral("|select:") + choices, F::MaterialIcons, 0xE156),
        entry(5, t.choiceLabel, QStringLiteral("|multiselect:") + choices, F::MaterialDesignIcons, 0xF012D),
        entry(6, t.choiceLabel, QStringLiteral("|cycler:") + choices, F::MaterialIcons, 0xE625),
        entry(7, t.booleanLabel, QStringLiteral("|checkbox::true]"), F::MaterialIcons, 0xEF46),
        entry(8, t.booleanLabel, QStringLiteral("|switch::true]"), F::MaterialIcons, 0xE66C),
        entry(9, t.booleanLabel, QStringLiteral("|toggle::false]"), F::MaterialIcons, 0xF44F),
        entry(10, t.numberLabel, QStringLiteral("|number(0, 100)]"), F::MaterialIcons, 0xF2AA),
        entry(11, t.numberLabel, QStringLiteral("|stepper(0, 10)::5]"), F::MaterialIcons, 0xE24D),
        entry(12, t.numberLabel, QStringLiteral("|slider(0, 100, 5)::50]"), F::MaterialDesignIcons, 0xF1542),
        entry(13, t.colorLabel, QStringLiteral("|color::#ff0000]"), F::MaterialIcons, 0xF24F),
        entry(14, t.dateLabel, QStringLiteral("|date]"), F::MaterialIcons, 0xE122),
        entry(15, t.timeLabel, QStringLiteral("|time]"), F::MaterialIcons, 0xE03A),
        entry(16, t.dateTimeLabel, QStringLiteral("|datetime]"), F::MaterialIcons, 0xE23E),
    };
}

} // namespace lw
