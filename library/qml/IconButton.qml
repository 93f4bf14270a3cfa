// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A 48 px icon button with a tooltip.
ToolButton {
    id: button
    property int codePoint
    property real iconSize: 24
    property color iconColor: Theme.onSurfaceVariant
    property string tip

    implicitWidth: 48
    implicitHeight: 48
    // A click leaves the keyboard with the page: its keys (type-to-search, Up and Down
    // through the cards) work on the page, not on a button; and a button that goes with
    // its row (a deleted category) would hand the focus to the list. Bars whose buttons
    // are Tab stops say so (Qt.TabFocus): a click still leaves the keys with the page.
    focusPolicy: Qt.NoFocus
    contentItem: Icon {
        codePoint: button.codePoint
        size: button.iconSize
        color: button.iconColor
        opacity: button.enabled ? 1 : 0.38
    }
    // The ring is made the first time the keyboard brings the focus here: most icon buttons
    // (four on every card) never take it, and a ring in each would be made at start-up.
    property Item focusRing: null
    onVisualFocusChanged: {
        if (visualFocus && !focusRing)
            focusRing = focusRingComponent.createObject(button, { control: button, shapeRadius: Qt.binding(() => button.width / 2) })
    }
    Component {
        id: focusRingComponent
        FocusRing {}
    }
    ToolTip.visible: (hovered || visualFocus) && tip !== ""
    ToolTip.delay: 600
    ToolTip.text: tip
    // What a click does (a bulk action, a list that changes under the pointer) takes the
    // tip with it: it would otherwise stay up until the pointer leaves the button.
    onPressed: ToolTip.hide()
    Accessible.name: tip
}
