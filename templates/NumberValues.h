// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace lw {

// Reading, clamping, rounding and printing the values of number, slider and stepper fields.
class NumberValues {
  public:
    NumberValues() = delete;

    // The text read as a decimal, clamped to [min, max] and printed; "" when it is no number.
    [[nodiscard]] static QString formatNumberValue(QStringView text, std::optional<double> min,
                                                   std::optional<double> max, std::optional<double> step,
                                                   std::optional<int> precision);
    [[nodiscard]] static QString printNumber(std::optional<int> precision, std::optional<double> step,
                                             double x);
    [[nodiscard]] static std::optional<int> numberDecimals(std::optional<int> precision,
                                                           std::optional<double> step);
    [[nodiscard]] static int clampPrecision(qint64 n);
    [[nodiscard]] static int stepDecimals(double step);
    // Halves away from zero.
    [[nodiscard]] static double roundToDecimals(std::optional<int> precision, std::optional<double> step,
                                                double x);
    // Characters before the decimal point of a printed number, its sign left out; at least 1.
    [[nodiscard]] static qsizetype integerDigits(QStringView printed);
    // Shortest decimal form that reads back as the same number.
    [[nodiscard]] static QString shortest(double x);
};

} // namespace lw
