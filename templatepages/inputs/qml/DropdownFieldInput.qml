// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Templates

// A drop-down field: a standard combo box over the options. It is the Tab stop; Up and
// Down pick the neighbouring option, Space opens the list.
FieldControl {
    id: control

    property alias model: choice

    readonly property real vMargin: choice.block ? 8 : 2

    implicitWidth: choice.block ? windowWidth : choice.inlineWidth
    implicitHeight: 40 + 2 * vMargin

    ChoiceInputModel {
        id: choice
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        // Qt 6.4's qmllint knows no array methods on a string list.
        // qmllint disable type
        onValueChanged: combo.currentIndex = choice.options.indexOf(choice.value)
        // qmllint enable type
    }

    ComboBox {
        id: combo
        objectName: "fieldCombo"
        Accessible.name: choice.hint
        focus: true
        y: control.vMargin
        width: control.width
        height: 40
        model: choice.options
        // Qt 6.4's qmllint knows no array methods on a string list.
        // qmllint disable type
        currentIndex: choice.options.indexOf(choice.value)
        // qmllint enable type
        enabled: !control.preview && choice.options.length > 0
        font: Theme.bodyLarge
        // The style's room for the arrow on its side (the start in right-to-left layouts), the
        // text's own padding on the other.
        leftPadding: mirrored && indicator ? indicator.width + spacing : 0
        rightPadding: !mirrored && indicator ? indicator.width + spacing : 0
        topPadding: 0
        bottomPadding: 0
        // The style keeps a margin above and below its box; this box is the control's size.
        topInset: 0
        bottomInset: 0
        contentItem: Text {
            leftPadding: combo.mirrored ? 0 : 12
            rightPadding: combo.mirrored ? 12 : 0
            text: combo.displayText
            font: Theme.bodyLarge
            color: Theme.onSurface
            // At the start of the box: on the right in right-to-left layouts.
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Material.foreground: Theme.onSurface
        Material.background: Theme.surfaceContainer
        Material.accent: control.missing ? Theme.error : Theme.primary
        popup.background: PopupBackground { radius: 2; color: combo.Material.dialogColor; elevation: 8 }
        background: InputBox {
            focused: combo.activeFocus
            missing: control.missing
            hovered: combo.hovered
        }
        delegate: ItemDelegate {
            id: option
            required property int index
            required property string modelData
            width: combo.width
            text: modelData
            font: Theme.bodyLarge
            highlighted: combo.highlightedIndex === index
            contentItem: Text {
                text: option.modelData
                font: Theme.bodyLarge
                color: Theme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
        onActivated: index => choice.chooseOption(choice.options[index])
        HoverHandler { id: comboHover }
        ToolTip.visible: comboHover.hovered && !combo.popup.visible && choice.hint !== ""
        ToolTip.text: choice.hint
        ToolTip.delay: 700
    }
}
