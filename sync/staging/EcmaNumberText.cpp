// SPDX-License-Identifier: MIT
#include "sync/staging/EcmaNumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace lw {

// Turns a double into text in two stages: std::to_chars yields the shortest digits and an
// exponent, then n, the place of the decimal point, decides among four layouts. NaN, zero and the
// infinities are answered first.
QString ecmaNumberText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // Negative zero compares equal to 0, so it also prints without a sign.
    if (value == 0)
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    // std::to_chars in scientific form gives the shortest round-trip digits as
    // "d.ddde±xx"; the digits and the decimal exponent are reshaped below.
    std::array<char, 64> buffer{};
    const double magnitude = std::fabs(value);
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    if (error != std::errc())
        return QStringLiteral("NaN");
    const std::string text(buffer.data(), end);
    const auto ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // atoi reads the sign and drops the padding: "e-07" gives -7.
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    const int k = int(digits.size());
    const int n = exponent + 1; // value = 0.digits × 10^n

    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits;
        // 100 has digits "1" and n = 3, so two zeros follow.
        out.append(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        // 1234.5 has digits "12345" and n = 4: "1234", a point, "5".
        out += digits.substr(0, std::size_t(n));
        out += '.';
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        // 0.001 has n = -2, so two zeros precede the "1".
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        // 1e-7 has n = -6, so the printed exponent is -7.
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString(out);
}

} // namespace lw
