// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.Templates

// A cycler field: previous, the value, next, in one box; the ends do not wrap around.
// One Tab stop; Up and Down press previous and next.
FieldControl {
    id: control

    property alias model: choice

    readonly property real vMargin: choice.block ? 8 : 2

    implicitWidth: choice.block ? windowWidth : choice.inlineWidth
    implicitHeight: 40 + 2 * vMargin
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

    Keys.onUpPressed: { if (choice.canPrevious) choice.cycleChoice(-1) }
    Keys.onDownPressed: { if (choice.canNext) choice.cycleChoice(1) }

    InputBox {
        y: control.vMargin
        width: control.width
        height: 40
        focused: control.activeFocus
        missing: control.missing
        hovered: boxHover.hovered
        fill: hovered ? Qt.tint(Theme.surfaceContainerHighest, Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06))
                      : Theme.surfaceContainerHighest
        HoverHandler { id: boxHover }
        TapHandler { onTapped: control.forceActiveFocus() }

        InputIconButton {
            id: previous
            objectName: "previousOption"
            anchors.left: parent.left
            // Points away from the value, to the start: right in right-to-left layouts.
            codePoint: mirrored ? 0xE5CC : 0xE5CB
            tip: Tr.text("navigationPrevious")
            available: choice.canPrevious && !control.preview
            onActivated: choice.cycleChoice(-1)
        }
        Text {
            objectName: "cyclerValue"
            anchors.left: previous.right
            anchors.right: next.left
            anchors.verticalCenter: parent.verticalCenter
            text: choice.value !== "" ? choice.value : choice.hint
            font: Theme.bodyLarge
            color: choice.value !== "" ? Theme.onSurface : Theme.onSurfaceMuted
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            HoverHandler { id: valueHover }
            ToolTip.visible: valueHover.hovered && choice.hint !== ""
            ToolTip.text: choice.hint
            ToolTip.delay: 700
        }
        InputIconButton {
            id: next
            objectName: "nextOption"
            anchors.right: parent.right
            codePoint: mirrored ? 0xE5CB : 0xE5CC
            tip: Tr.text("welcomeNext")
            available: choice.canNext && !control.preview
            onActivated: choice.cycleChoice(1)
        }
    }
}
