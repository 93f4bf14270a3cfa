// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lw {

// Values of choice, multi-select and boolean fields.
class ChoiceValues {
  public:
    ChoiceValues() = delete;

    // Separates the selected items of a multi-select value.
    static constexpr QChar unitSeparator = QChar(0x1F);

    // An option given by its text or as "#n", else the first option; "" without options.
    [[nodiscard]] static QString resolveChoiceValue(const QStringList& options, QStringView text,
                                                    const QHash<QString, int>* index = nullptr);
    // n of "#n"; none for anything else.
    [[nodiscard]] static std::optional<qint64> parseOptionNumber(QStringView text);
    // The options a value names, in the value's order, without repeats.
    [[nodiscard]] static QStringList selectedOptions(const QString& value, const QStringList& options,
                                                     const QHash<QString, int>* index,
                                                     const QString& separator);
    [[nodiscard]] static QString joinMultiValue(const QString& value, const QStringList& options,
                                                const QString& separator,
                                                const QHash<QString, int>* index = nullptr);
    [[nodiscard]] static QStringList splitMultiValue(const QString& value, const QString& separator);
    [[nodiscard]] static QStringList splitAtUnescapedCommas(const QString& value);
    [[nodiscard]] static QStringList splitAtSeparator(const QString& value, const QString& separator);
    // "true", "false" or none.
    [[nodiscard]] static std::optional<QString> parseBoolWord(QStringView text);
};

} // namespace lw
