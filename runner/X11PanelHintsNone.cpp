// SPDX-License-Identifier: MIT
// Builds without xcb: there are no X11 panel states to set.
#include "runner/X11PanelHints.h"

namespace lw {

bool X11PanelHints::isAvailable() { return false; }
void X11PanelHints::applyBeforeMap(QWindow&) {}
void X11PanelHints::requestWhileMapped(QWindow&) {}

} // namespace lw
