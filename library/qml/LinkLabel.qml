// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.App
import LanternWise.Library

// Centred muted text whose part between double asterisks is a link.
Label {
    id: label
    property var controller
    property string source
    signal linkActivated2()

    textFormat: Text.RichText
    text: controller ? controller.linkText(source, Theme.primary.toString()) : source
    color: Theme.onSurfaceMuted
    font: Theme.bodyLarge
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    onLinkActivated: linkActivated2()
    HoverHandler { cursorShape: label.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
