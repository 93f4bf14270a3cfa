// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.Templates

// A select field: one chip per option, exactly one selected. One Tab stop; Up and Down
// choose the previous or next option.
FieldControl {
    id: control

    property alias model: choice

    // In the interface's direction: the page mirrors its controls right to left.
    readonly property var plan: choice.arrangeOptions(choice.optionWidths(24), windowWidth, 32, 4, choice.block ? 6 : 0,
                                                      LayoutMirroring.enabled)

    implicitWidth: plan.width
    implicitHeight: plan.height + 12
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
        delegate: OptionChip {
            required property int index
            required property string modelData
            readonly property var place: control.plan.items[index] || ({ x: 0, y: 0, width: 0 })
            objectName: "option" + index
            x: place.x
            y: place.y + 6
            width: place.width
            label: modelData
            selected: modelData === choice.value
            cursor: selected && control.activeFocus
            onTapped: choice.chooseOption(modelData)
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && choice.hint !== ""
    ToolTip.text: choice.hint
    ToolTip.delay: 700
}
