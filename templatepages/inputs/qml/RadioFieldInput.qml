// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Templates

// A radio field: one tile per option with its radio button and label. One Tab stop; Up and
// Down choose the previous or next option.
FieldControl {
    id: control

    property alias model: choice

    // In the interface's direction: the page mirrors its controls right to left.
    readonly property var plan: choice.arrangeOptions(choice.optionWidths(44), windowWidth, 36, 4, 4,
                                                      LayoutMirroring.enabled)

    implicitWidth: plan.width
    implicitHeight: plan.height + 16
    activeFocusOnTab: true

    ChoiceInputModel {
        id: choice
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        onFocusRequested: focus => { if (focus) control.forceActiveFocus() }
    }

    Keys.onUpPressed: choice.cycleChoice(-1)
    Keys.onDownPressed: choice.cycleChoice(1)

    Repeater {
        model: choice.options
        delegate: InputBox {
            id: tile
            required property int index
            required property string modelData
            readonly property var place: control.plan.items[index] || ({ x: 0, y: 0, width: 0 })
            readonly property bool selected: modelData === choice.value
            objectName: "option" + index
            x: place.x
            y: place.y + 8
            width: place.width
            height: 36
            fill: "transparent"
            missing: control.missing
            hovered: tileHover.hovered
            focused: selected && control.activeFocus

            Row {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 12
                spacing: 4
                RadioButton {
                    anchors.verticalCenter: parent.verticalCenter
                    checked: tile.selected
                    Accessible.name: tile.modelData
                    // The tile takes the taps; a screen reader's press chooses as a tap does.
                    Accessible.onPressAction: choice.chooseOption(tile.modelData)
                    Accessible.onToggleAction: choice.chooseOption(tile.modelData)
                    focusPolicy: Qt.NoFocus
                    padding: 0
                    implicitWidth: 24
                    implicitHeight: 24
                    Material.accent: control.missing ? Theme.error : Theme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 28
                    text: tile.modelData
                    font.family: Theme.bodyLarge.family
                    font.pixelSize: Theme.bodyLarge.pixelSize
                    font.weight: tile.selected ? Font.Normal : Font.Medium
                    color: tile.selected ? Theme.onSurface : Theme.onSurfaceMuted
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            HoverHandler { id: tileHover }
            // The tile and its radio button are one target.
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: choice.chooseOption(tile.modelData)
            }
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && choice.hint !== ""
    ToolTip.text: choice.hint
    ToolTip.delay: 700
}
