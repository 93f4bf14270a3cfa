// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// What a screen reader is told about the window's items, beyond what Qt 6.4's own
// accessibility interfaces say: a disabled item is reported disabled (a button that does
// nothing must not be offered as one that acts), and items that are not shown (the pages
// and tabs below the current one, closed popups' contents) are left out of the tree
// instead of being listed as hundreds of invisible nodes.
//
// Installed before the views load (items ask for their interfaces as they are made) and
// after Qt Quick has installed its own factory, so that it is asked first.
void installAccessibleItems();
void uninstallAccessibleItems();

} // namespace lw
