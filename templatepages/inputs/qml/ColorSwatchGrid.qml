// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// A grid of the colour picker's swatches or shades, five a row: one Tab stop whose arrow
// keys move a cursor over the swatches, Space or Enter choosing the one under it. With
// names, each swatch stands above its translated name.
FocusScope {
    id: grid

    required property ColorPickerModel picker
    // picker.swatches or picker.shades: {name, textKey, color, selected, markColor}.
    property var items: []
    // Prefix of each swatch's objectName, followed by its name.
    property string itemPrefix: "colorSwatch_"
    property bool showNames: false
    property int cursor: 0
    readonly property int count: items.length
    readonly property real cellWidth: showNames ? 48 : 40
    // Under right-to-left mirroring the first swatch is on the right: Left steps forward.
    readonly property int forward: LayoutMirroring.enabled ? -1 : 1

    signal chosen(int index)

    width: 5 * cellWidth + 4 * 4
    height: childrenRect.height
    activeFocusOnTab: true
    // The keys start on the chosen swatch, where there is one.
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        const chosen = items.findIndex(item => item.selected)
        if (chosen >= 0)
            cursor = chosen
    }
    Keys.onLeftPressed: cursor = picker.gridStep(cursor, count, -forward, 0)
    Keys.onRightPressed: cursor = picker.gridStep(cursor, count, forward, 0)
    Keys.onUpPressed: cursor = picker.gridStep(cursor, count, 0, -1)
    Keys.onDownPressed: cursor = picker.gridStep(cursor, count, 0, 1)
    Keys.onSpacePressed: chosen(cursor)
    Keys.onReturnPressed: chosen(cursor)
    Keys.onEnterPressed: chosen(cursor)

    Flow {
        width: parent.width
        spacing: 4
        Repeater {
            model: grid.items
            delegate: Column {
                id: cell
                required property var modelData
                required property int index
                width: grid.cellWidth
                spacing: 2
                ColorSwatchButton {
                    objectName: grid.itemPrefix + cell.modelData.name
                    anchors.horizontalCenter: parent.horizontalCenter
                    swatchColor: cell.modelData.color
                    selected: cell.modelData.selected
                    markColor: cell.modelData.markColor
                    cursor: grid.activeFocus && grid.cursor === cell.index
                    onClicked: {
                        grid.cursor = cell.index
                        grid.chosen(cell.index)
                    }
                }
                // Wrapped between words onto two lines at most, and drawn smaller (down to
                // 7 pixels) where its longest word is wider than the cell: no word is cut.
                Label {
                    id: name
                    visible: grid.showNames
                    width: parent.width
                    text: grid.showNames ? Tr.text(cell.modelData.textKey) : ""
                    font.family: Theme.labelSmall.family
                    font.weight: Theme.labelSmall.weight
                    font.pixelSize: Math.max(7, Math.floor(Theme.labelSmall.pixelSize
                                                           * Math.min(1, width / Math.max(1, longestWord.advanceWidth))))
                    color: Theme.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    TextMetrics {
                        id: longestWord
                        font: Theme.labelSmall
                        text: name.text.split(" ").reduce((a, b) => b.length > a.length ? b : a, "")
                    }
                }
            }
        }
    }
}
