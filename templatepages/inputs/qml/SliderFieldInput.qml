// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Templates

// A slider field: the slider and its printed value in a box wide enough for the widest
// value. The slider is the Tab stop; its arrow keys move it by one step.
FieldControl {
    id: control

    property alias model: slide

    readonly property real vMargin: slide.block ? 8 : 2

    implicitWidth: slide.block ? windowWidth : slide.inlineWidth
    implicitHeight: 40 + 2 * vMargin

    SliderInputModel {
        id: slide
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        onFocusRequested: focus => { if (focus && !slider.activeFocus) slider.forceActiveFocus() }
        onValueChanged: if (slider.value !== slide.value) slider.value = slide.value
    }

    InputBox {
        y: control.vMargin
        width: control.width
        height: 40
        fill: "transparent"
        focused: slider.activeFocus
        missing: control.missing
        hovered: boxHover.hovered
        HoverHandler { id: boxHover }

        Slider {
            id: slider
            objectName: "fieldSlider"
            Accessible.name: slide.hint
            focus: true
            anchors.left: parent.left
            anchors.right: valueBox.left
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 20
            rightPadding: 4
            from: slide.from
            to: slide.to
            stepSize: slide.stepSize
            snapMode: slide.stepSize > 0 ? Slider.SnapAlways : Slider.NoSnap
            value: slide.value
            enabled: !control.preview
            Material.accent: control.missing ? Theme.error : Theme.primary
            onMoved: slide.move(value)
            // Without divisions the keys still move by the field's step; Left and Right move
            // the handle the way they point (a right-to-left slider grows to the left).
            Keys.onLeftPressed: event => { slide.move(slide.value + (mirrored ? 1 : -1) * Math.max(slide.stepSize, 1)); event.accepted = true }
            Keys.onRightPressed: event => { slide.move(slide.value + (mirrored ? -1 : 1) * Math.max(slide.stepSize, 1)); event.accepted = true }
            Keys.onDownPressed: event => { slide.move(slide.value - Math.max(slide.stepSize, 1)); event.accepted = true }
            Keys.onUpPressed: event => { slide.move(slide.value + Math.max(slide.stepSize, 1)); event.accepted = true }
            ToolTip.visible: hovered && slide.hint !== ""
            ToolTip.text: slide.hint
            ToolTip.delay: 700
        }
        Text {
            id: valueBox
            objectName: "sliderValue"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: slide.labelWidth + 24
            text: slide.valueText
            font: Theme.bodyLarge
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
            textFormat: Text.PlainText
        }
    }
}
