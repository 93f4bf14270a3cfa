// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <array>

namespace lw {

// One row of the editor's insert-field menu: a ready-made field of one kind.
struct InsertFieldEntry {
    enum class IconFont { MaterialIcons, MaterialDesignIcons };

    QString title;   // name of the field kind
    QString snippet; // inserted into the body; also the row's subtitle
    IconFont iconFont = IconFont::MaterialIcons;
    char32_t icon = 0;
    QString placeholder; // the example label, selected after the insertion

    // The translated words the snippets are built from, and the seventeen row titles in menu order
    // (Text, Textarea, Dropdown, Radio, Select, Multiselect, Cycler, Checkbox, Switch, Toggle,
    // Number, Stepper, Slider, Color, Date, Time, Datetime).
    struct Texts {
        std::array<QString, 17> titles;
        QString textLabel;
        QString choiceLabel;
        QString firstOption;
        QString secondOption;
        QString booleanLabel;
        QString numberLabel;
        QString colorLabel;
        QString dateLabel;
        QString timeLabel;
        QString dateTimeLabel;

        [[nodiscard]] static Texts english();
    };

    // The seventeen entries; the words are inserted as they are, without escaping.
    [[nodiscard]] static QList<InsertFieldEntry> entries(const Texts& texts);
};

} // namespace lw
