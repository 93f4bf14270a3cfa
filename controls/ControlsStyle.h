// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// The views are drawn for the Material style of Qt Quick Controls (its attached colours,
// elevations and control sizes); without a choice Qt would pick the platform's default
// (Fusion on Linux). A style named in QT_QUICK_CONTROLS_STYLE still wins. Called before
// the first view loads a control; later calls change nothing.
void useMaterialControlsStyle();

} // namespace lw
