// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// Outer ids are read inside the components of this bar. Qt 6.4's qmllint sees them only in
// bound components (pragma ComponentBehavior: Bound), and Qt 6.4 loads no bound component
// with a Loader and makes no bound list header or footer: those lines are left out of its
// unqualified-access check.

// The send page's bottom bar: the controller's tiles (Copy, Share, the chosen services, More) on a
// row that scrolls sideways when it is wider than the page.
Item {
    id: bar
    objectName: "sendBar"

    required property SendPageController controller
    property real labelLine: 0
    property real inset: 4
    property color color: Theme.surface
    // More was activated: the page opens the service chooser.
    signal moreRequested()

    // Nothing of the page takes input while it slides to another prompt.
    enabled: !controller.moving

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: bar.color }
            GradientStop { position: 1.0; color: bar.color }
        }
    }

    ListView {
        id: barList
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: bar.inset
        anchors.horizontalCenter: parent.horizontalCenter
        // As wide as its tiles, up to the page's width. Taken over once the tiles'
        // width has settled rather than bound to it: a right-to-left list lays its
        // tiles out again from its own width, which moves its content width while
        // the width is being set.
        property real tilesWidth: 0
        // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
        // qmllint disable type
        onContentWidthChanged: Qt.callLater(() => tilesWidth = contentWidth)
        // qmllint enable type
        width: Math.min(parent.width, tilesWidth)
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        header: Item { width: 8; height: 1 }
        footer: Item { width: 8; height: 1 }
        model: bar.controller.barModel
        delegate: Loader {
            id: tileLoader
            required property string kind
            required property string name
            required property string mark
            required property int index
            sourceComponent: kind === "separator" ? separator : tile
            Component {
                id: separator
                Item {
                    width: 19
                    // Outer ids, see the note at the top.
                    // qmllint disable unqualified
                    height: barList.height
                    // qmllint enable unqualified
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 8
                        width: 3
                        // Outer ids, see the note at the top.
                        // qmllint disable unqualified
                        height: Math.max(0, barList.height - bar.labelLine - 12 - 8)
                        // qmllint enable unqualified
                        radius: 1.5
                        color: Theme.outlineVariant
                    }
                }
            }
            Component {
                id: tile
                SendBarButton {
                    // Outer ids, see the note at the top.
                    // qmllint disable unqualified
                    objectName: "sendTile_" + (tileLoader.kind === "service" ? tileLoader.name : tileLoader.kind)
                    codePoint: tileLoader.kind === "copy" ? 0xE14D : tileLoader.kind === "share" ? 0xE80D
                             : tileLoader.kind === "more" ? 0xE5D3 : 0
                    glyph: tileLoader.kind === "service" ? tileLoader.mark : ""
                    label: tileLoader.kind === "copy" ? Tr.text("commonCopy")
                         : tileLoader.kind === "share" ? Tr.text("commonShare")
                         : tileLoader.kind === "more" ? Tr.text("commonMore") : tileLoader.name
                    // A tile reached by Tab scrolls into the bar's view.
                    onActiveFocusChanged: if (activeFocus) barList.positionViewAtIndex(tileLoader.index, ListView.Contain)
                    onActivated: {
                        if (tileLoader.kind === "copy")
                            bar.controller.copyPrompt()
                        else if (tileLoader.kind === "share")
                            bar.controller.sharePrompt()
                        else if (tileLoader.kind === "more")
                            bar.moreRequested()
                        else
                            bar.controller.sendToService(tileLoader.name)
                    }
                    // qmllint enable unqualified
                }
            }
        }

        WheelHandler {
            target: null
            onWheel: event => {
                const limit = Math.max(0, barList.contentWidth - barList.width)
                if (limit <= 0)
                    return
                barList.contentX = Math.max(barList.originX, Math.min(barList.originX + limit,
                                            barList.contentX - event.angleDelta.y))
            }
        }
    }
}
