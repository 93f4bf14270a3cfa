// SPDX-License-Identifier: MIT
#include "templates/NumberValues.h"

#include "templates/TemplateText.h"

#include <charconv>
#include <cmath>

namespace lw {

namespace {

// Reads decimal text, clamps it, rounds it and prints it. formatNumberValue trims, parses and
// clamps, then hands over to printNumber, which gets the digit count from numberDecimals and the
// rounded value from roundToDecimals. An explicit precision beats the decimals of the step, and
// both are capped by maxDecimals. Precision pads with zeros while a step does not: 2.5 prints as
// "2.50" with precision 2 but as "2.5" with step 0.25.
constexpr int maxDecimals = 12;
// Beyond this every double is a whole number, so scaling for rounding changes nothing.
constexpr double exactIntegerLimit = 9007199254740992.0; // 2^53

// Zeros are cut only behind a decimal point: "2.500" becomes "2.5" and "3.00" becomes "3", but
// "100" stays whole.
QString stripTrailingZeros(QString s) {
    if (!s.contains(u'.'))
        return s;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString fixed(double x, int decimals) {
    if (x == 0.0)
        x = 0.0; // no "-0"
    return QString::number(x, 'f', decimals);
}

} // namespace

QString NumberValues::shortest(double x) {
    if (x == 0.0)
        return QStringLiteral("0");
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, x);
    return QString::fromLatin1(buf, result.ptr - buf);
}

int NumberValues::clampPrecision(qint64 n) {
    return n < 0 ? 0 : n > maxDecimals ? maxDecimals : static_cast<int>(n);
}

int NumberValues::stepDecimals(double step) {
    const double s = std::abs(step);
    if (s == 0.0 || !std::isfinite(s))
        return 0;
    QString text = shortest(s);
    // The shortest form of a tiny step has an exponent, which hides its decimals. A step of 1e-7
    // is reprinted as "0.000000100000", stripped to "0.0000001" and counted as 7.
    if (text.contains(u'e'))
        text = QString::number(s, 'f', maxDecimals);
    if (!text.contains(u'.'))
        return 0;
    text = stripTrailingZeros(text);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return 0;
    return static_cast<int>(std::min<qsizetype>(text.size() - dot - 1, maxDecimals));
}

std::optional<int> NumberValues::numberDecimals(std::optional<int> precision, std::optional<double> step) {
    if (precision)
        return clampPrecision(*precision);
    if (step)
        return stepDecimals(*step);
    return std::nullopt;
}

double NumberValues::roundToDecimals(std::optional<int> precision, std::optional<double> step, double x) {
    const auto d = numberDecimals(precision, step);
    if (!d)
        return x;
    const double factor = std::pow(10.0, *d);
    const double scaled = x * factor;
    // Keeps x when scaling overflows or leaves no fraction to round. Otherwise 1.125 at two
    // decimals goes through 112.5 and 113 to 1.13.
    if (!std::isfinite(scaled) || std::abs(scaled) >= exactIntegerLimit)
        return x;
    return std::round(scaled) / factor;
}

QString NumberValues::printNumber(std::optional<int> precision, std::optional<double> step, double x) {
    const double y = roundToDecimals(precision, step, x);
    const auto d = numberDecimals(precision, step);
    if (!d) {
        // Whole numbers skip shortest(), which would print 1000000 as "1e+06".
        if (std::isfinite(y) && y == std::trunc(y) && std::abs(y) < 1e21)
            return fixed(y, 0);
        return shortest(y);
    }
    if (precision)
        return fixed(y, clampPrecision(*precision));
    return stripTrailingZeros(fixed(y, *d));
}

qsizetype NumberValues::integerDigits(QStringView printed) {
    if (printed.startsWith(u'-'))
        printed = printed.mid(1);
    const qsizetype dot = printed.indexOf(u'.');
    // "-12.50" gives 2; the lower bound covers text such as ".5".
    return std::max<qsizetype>(1, dot < 0 ? printed.size() : dot);
}

QString NumberValues::formatNumberValue(QStringView text, std::optional<double> min,
                                        std::optional<double> max, std::optional<double> step,
                                        std::optional<int> precision) {
    const QStringView t = TemplateText::trimmedView(text);
    if (t.isEmpty())
        return {};
    const auto read = TemplateText::parseDecimal(t);
    if (!read)
        return {};
    double value = *read;
    if (min && value < *min)
        value = *min;
    // Checked last, so the maximum wins if the two bounds cross.
    if (max && value > *max)
        value = *max;
    return printNumber(precision, step, value);
}

} // namespace lw
