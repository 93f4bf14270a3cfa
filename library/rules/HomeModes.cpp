// SPDX-License-Identifier: MIT
#include "library/rules/HomeModes.h"

namespace lw {

// Turns the page's tab and list mode enumerators into fixed text names; both functions are plain
// switches that keep no state.
QString homeTabName(HomeTab tab) {
    switch (tab) {
    case HomeTab::Prompts:
        return QStringLiteral("HomeTab.prompts");
    case HomeTab::Categories:
        return QStringLiteral("HomeTab.categories");
    case HomeTab::Settings:
        return QStringLiteral("HomeTab.settings");
    }
    // No default label above, so compilers can warn about an unnamed enumerator; a value outside
    // the enum gives a null string.
    return {};
}

QString homeTabModeName(HomeTabMode mode) {
    switch (mode) {
    case HomeTabMode::View:
        return QStringLiteral("HomeTabMode.view");
    case HomeTabMode::Select:
        return QStringLiteral("HomeTabMode.select");
    case HomeTabMode::Reorder:
        return QStringLiteral("HomeTabMode.reorder");
    case HomeTabMode::ReorderDrag:
        return QStringLiteral("HomeTabMode.reorderDrag");
    }
    return {};
}

} // namespace lw
