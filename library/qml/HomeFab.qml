// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// The floating button docked in the bottom bar: a close glyph turned by 1/8 of a turn
// reads as "+"; on the settings tab and in the trash view it turns back to "×".
RoundButton {
    id: fab
    objectName: "mainFab"

    required property HomeController home
    readonly property bool closeMode: home.nav.closeMode
    readonly property string sharedTag: "main_fab"

    width: 56
    height: 56
    radius: 16
    // A Tab stop; a click leaves the keys with the page, so that Down and Space after the
    // page it opened has closed act on the cards, not on this button again.
    focusPolicy: Qt.TabFocus
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: closeMode ? Tr.text("commonClose") : home.nav.tab === HomeTab.Categories ? Tr.text("categoryDialogNewTitle") : Tr.text("editorNewPrompt")
    Accessible.name: ToolTip.text
    background: Rectangle {
        radius: 16
        FocusRing { control: fab; shapeRadius: 16 }
        color: fab.closeMode ? Theme.secondaryFixedDim : (Theme.dark ? Theme.primaryContainer : Theme.primary)
        Behavior on color { ColorAnimation { duration: 375; easing.type: Easing.InOutCubic } }
    }
    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: Icon {
        // qmllint enable deferred-property-id
        // The close glyph turned by 1/8 of a turn is the plus; at rest in that position the
        // font's own plus stands upright in its place, so that no turned glyph is drawn.
        property real turn: fab.closeMode ? 0 : 45
        readonly property bool upright: !fab.closeMode && !turning.running
        codePoint: upright ? HomeIcons.add : HomeIcons.close
        size: 28
        rotation: upright ? 0 : turn
        color: fab.closeMode ? Theme.onSecondaryFixedVariant : (Theme.dark ? Theme.onPrimaryContainer : Theme.onPrimary)
        Behavior on turn { NumberAnimation { id: turning; duration: 375; easing.type: Easing.InOutCubic } }
    }
    onClicked: {
        if (closeMode)
            home.closeFromFab()
        else if (home.nav.tab === HomeTab.Categories)
            home.actions.startNewCategory()
        else
            home.actions.startNewPrompt()
    }
}
