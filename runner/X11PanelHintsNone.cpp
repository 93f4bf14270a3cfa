// SPDX-License-Identifier: MIT
// Builds without xcb: there are no X11 panel states to set.
#include "runner/X11PanelHints.h"

namespace lw {

bool X11PanelHints::isAvailable() {
    return false;
}
void X11PanelHints::applyBeforeMap(QWindow&, bool) {}
void X11PanelHints::requestWhileMapped(QWindow&) {}
std::optional<QPoint> X11PanelHints::viewablePosition(QWindow&) {
    return std::nullopt;
}
std::optional<bool> X11PanelHints::pointerButtonsDown() {
    return std::nullopt;
}
std::optional<X11PanelHints::Struts> X11PanelHints::struts() {
    return std::nullopt;
}
bool X11PanelHints::isWorkAreaChange(const QByteArray&, void*) {
    return false;
}
void X11PanelHints::noteUserInput(const QByteArray&, void*) {}

} // namespace lw
