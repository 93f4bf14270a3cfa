// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// A double as JavaScript's Number-to-String prints it: the shortest digits that read
// back as the same value, plain decimal for magnitudes in [1e-6, 1e21), exponent form
// ("1e-7", "1.5e+21") outside it, no fraction for whole numbers ("2"), "0" for both
// zeros, "NaN", "Infinity" and "-Infinity". Stored fingerprints depend on this text
// staying byte-for-byte the same.
[[nodiscard]] QString ecmaNumberText(double value);

} // namespace lw
