// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A captioned circular action: a 56-pixel filled button over a two-line label, in a
// column 72 pixels wide. The button and the label both run the action, once per tap.
Column {
    id: action

    property int icon: 0
    property string label
    property font labelFont: Theme.labelSmall

    signal triggered()

    width: 72
    spacing: 6

    RoundButton {
        id: button
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        background: Rectangle {
            radius: width / 2
            color: Theme.filledButton
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.onFilledButton
                opacity: button.pressed ? 0.12 : (button.hovered ? 0.08 : 0)
            }
            FocusRing { control: button; shapeRadius: parent.radius }
        }
        contentItem: Icon { codePoint: action.icon; size: 24; color: Theme.onFilledButton }
        onClicked: action.triggered()
    }
    FittedLabel {
        text: action.label
        font: action.labelFont
        color: Theme.onSurface
        TapHandler { onTapped: action.triggered() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
