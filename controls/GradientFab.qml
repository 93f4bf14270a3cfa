// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls

// The full-width main action of a page, docked at the bottom above a fading backdrop.
Item {
    id: fab

    property var body: PageLayout.computeBodyInsets(width)
    readonly property var metrics: PageLayout.computeFabMetrics(probe.height)
    property color backdropColor: Theme.surface
    property string text
    property bool busy: false
    property bool actionEnabled: true
    // The space the button takes at the bottom of the page.
    readonly property real reservedHeight: metrics.height + metrics.bottomGap + 8

    signal clicked()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: reservedHeight

    Text {
        id: probe
        visible: false
        text: "Ag"
        font: Theme.titleLarge
    }

    // The backdrop lets pointer events through to the page.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(fab.backdropColor.r, fab.backdropColor.g, fab.backdropColor.b, 0) }
            GradientStop { position: 0.5; color: fab.backdropColor }
            GradientStop { position: 1.0; color: fab.backdropColor }
        }
    }

    Button {
        id: button
        objectName: "fabButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: fab.body.left + 16
        anchors.rightMargin: fab.body.right + 16
        anchors.bottomMargin: fab.metrics.bottomGap
        height: fab.metrics.height
        topInset: 0
        bottomInset: 0
        enabled: fab.actionEnabled && !fab.busy
        highlighted: true
        Material.background: Theme.filledButton
        Material.foreground: Theme.onFilledButton
        background: Rectangle {
            radius: height / 2
            // Disabled: onSurface at 12 % over the backdrop.
            color: button.enabled ? Theme.filledButton
                                  : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.onFilledButton
                opacity: button.pressed ? 0.12 : (button.hovered ? 0.08 : 0)
            }
            FocusRing { control: button; shapeRadius: parent.radius }
        }
        font: Theme.titleLarge
        text: fab.text
        onClicked: fab.clicked()

        // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
        // qmllint disable deferred-property-id
        contentItem: Item {
            // qmllint enable deferred-property-id
            implicitHeight: label.implicitHeight
            Label {
                id: label
                anchors.fill: parent
                text: button.text
                font: button.font
                color: button.enabled ? Theme.onFilledButton : Theme.onSurfaceMuted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                opacity: fab.busy ? 0 : 1
                // The label cross-fades when its text changes.
                Behavior on text {
                    SequentialAnimation {
                        NumberAnimation { target: label; property: "opacity"; to: 0; duration: 125 }
                        PropertyAction {}
                        NumberAnimation { target: label; property: "opacity"; to: 1; duration: 125 }
                    }
                }
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                running: fab.busy
                visible: fab.busy
                Material.accent: Theme.onSurfaceMuted
            }
        }
    }
}
