// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls

// A dialog's main action: filled with the primary colour, its text in the colour the theme
// makes to read on it (the style's own choice for a highlighted button is dark text on a
// light primary), disabled as Material draws it, and the focus ring when Tab reaches it.
Button {
    id: button

    highlighted: true
    font: Theme.labelLarge
    Material.background: Theme.primary
    background: ButtonBackground { control: button; fill: Theme.primary }
    contentItem: Label {
        text: button.text
        font: button.font
        color: button.enabled ? Theme.onPrimary : Theme.onSurface
        opacity: button.enabled ? 1 : 0.38
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    // The style's focus tint does not read on the filled colour.
    FocusRing { anchors.fill: button.background; control: button; shapeRadius: (button.background as Rectangle).radius }
}
