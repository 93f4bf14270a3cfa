// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls
import LanternWise.Library

// Pull-to-sync over the page's list: dragging the list down past its top shows a ring
// that fills up; released past the threshold it asks the page to sync and spins until
// the sync has finished. Signed out, the ring is drawn inactive (the page then offers the
// sign-in instead of syncing).
Item {
    id: pull
    objectName: "pullToSync"

    required property HomeController home
    property Flickable list: null
    readonly property real threshold: 72
    readonly property real distance: list && list.dragging && home.bars.pullToSync ? Math.max(0, -list.verticalOvershoot) : 0

    width: 40
    height: 40
    visible: home.actions.syncing || distance > 0
    opacity: home.actions.syncing ? 1 : Math.min(1, distance / threshold)

    Connections {
        target: pull.list
        function onDraggingChanged() {
            if (pull.list.dragging)
                return
            // The overshoot is still the user's at the moment of release.
            if (-pull.list.verticalOvershoot >= pull.threshold && pull.home.bars.pullToSync && !pull.home.actions.syncing)
                pull.home.actions.syncNowFromHome()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.surfaceContainerHigh
    }
    // The ring is made when the pull first shows, then kept: the shapes module it draws
    // with is loaded then, not at start-up.
    Loader {
        id: ring
        property bool wanted: false
        anchors.centerIn: parent
        active: wanted
        onActiveChanged: if (active) setSource(Qt.resolvedUrl("PullToSyncRing.qml"), { pull: pull })
    }
    onVisibleChanged: if (visible) ring.wanted = true
}
