// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

namespace lw {

// The main page's tabs, addressed by index 0, 1, 2; in QML HomeTab.Prompts, ….
namespace HomeTabs {
Q_NAMESPACE
enum class Tab { Prompts, Categories, Settings };
Q_ENUM_NS(Tab)
} // namespace HomeTabs
using HomeTab = HomeTabs::Tab;

// The list mode of the prompts and categories tabs; in QML HomeMode.View, ….
namespace HomeModes {
Q_NAMESPACE
enum class Mode { View, Select, Reorder, ReorderDrag };
Q_ENUM_NS(Mode)
} // namespace HomeModes
using HomeTabMode = HomeModes::Mode;

// "HomeTab.prompts", "HomeTabMode.reorderDrag", …
[[nodiscard]] QString homeTabName(HomeTab tab);
[[nodiscard]] QString homeTabModeName(HomeTabMode mode);

[[nodiscard]] inline bool isReorderMode(HomeTabMode mode) {
    return mode == HomeTabMode::Reorder || mode == HomeTabMode::ReorderDrag;
}

} // namespace lw
