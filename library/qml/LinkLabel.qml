// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.Library

// Centred muted text whose part between double asterisks is a link.
Label {
    id: label
    property HomeQuery controller
    property string source
    signal linkActivated2()

    textFormat: Text.RichText
    text: controller ? controller.linkText(source, Theme.primary.toString()) : source
    color: Theme.onSurfaceMuted
    font: Theme.bodyLarge
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    onLinkActivated: linkActivated2()

    // A text with a link is a Tab stop; Return, Enter or Space follow the link.
    readonly property bool hasLink: controller ? controller.hasLink(source) : false
    activeFocusOnTab: hasLink && visible
    Keys.onPressed: event => {
        if (event.modifiers === Qt.NoModifier && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            linkActivated2()
        }
    }
    Accessible.role: hasLink ? Accessible.Link : Accessible.StaticText
    // Only the keyboard gives a text the focus, so it shows the ring whenever it has it.
    FocusRing {
        objectName: "linkFocusRing"
        shapeRadius: 4
        visible: label.activeFocus
    }
    HoverHandler { cursorShape: label.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
