// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.Templates

// A multi-select field: one filter chip per option. One Tab stop; Up and Down move the
// keyboard cursor between the chips, Space or Enter switches the chip under it.
FieldControl {
    id: control

    property alias model: multi
    property int cursorIndex: 0

    // In the interface's direction: the page mirrors its controls right to left.
    readonly property var plan: multi.arrangeOptions(multi.optionWidths(24), windowWidth, 32, 4, multi.block ? 6 : 0,
                                                     LayoutMirroring.enabled)

    implicitWidth: plan.width
    implicitHeight: plan.height + 12
    activeFocusOnTab: true

    MultiSelectInputModel {
        id: multi
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        onFocusRequested: focus => { if (focus) control.forceActiveFocus() }
    }

    function moveCursor(delta) {
        const n = multi.options.length
        if (n > 0)
            cursorIndex = ((cursorIndex + delta) % n + n) % n
    }
    Keys.onUpPressed: moveCursor(-1)
    Keys.onDownPressed: moveCursor(1)
    Keys.onSpacePressed: { if (multi.options.length > 0) multi.toggleOption(multi.options[cursorIndex]) }
    Keys.onReturnPressed: { if (multi.options.length > 0) multi.toggleOption(multi.options[cursorIndex]) }

    Repeater {
        model: multi.options
        delegate: OptionChip {
            required property int index
            required property string modelData
            readonly property var place: control.plan.items[index] || ({ x: 0, y: 0, width: 0 })
            objectName: "option" + index
            x: place.x
            y: place.y + 6
            width: place.width
            label: modelData
            // Qt 6.4's qmllint knows no array methods on a string list.
            // qmllint disable type
            selected: multi.selected.indexOf(modelData) >= 0
            // qmllint enable type
            cursor: control.activeFocus && control.cursorIndex === index
            onTapped: {
                control.cursorIndex = index
                multi.toggleOption(modelData)
            }
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && multi.hint !== ""
    ToolTip.text: multi.hint
    ToolTip.delay: 700
}
