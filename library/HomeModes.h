// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// The main page's tabs, addressed by index 0, 1, 2.
enum class HomeTab { Prompts, Categories, Settings };

// The list mode of the prompts and categories tabs.
enum class HomeTabMode { View, Select, Reorder, ReorderDrag };

// "HomeTab.prompts", "HomeTabMode.reorderDrag", …
[[nodiscard]] QString homeTabName(HomeTab tab);
[[nodiscard]] QString homeTabModeName(HomeTabMode mode);

[[nodiscard]] inline bool isReorderMode(HomeTabMode mode) {
    return mode == HomeTabMode::Reorder || mode == HomeTabMode::ReorderDrag;
}

} // namespace lw
