// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace lw {

// New sort orders by id, in the order they were first entered.
using SortOrderChanges = std::vector<std::pair<QString, double>>;

} // namespace lw
