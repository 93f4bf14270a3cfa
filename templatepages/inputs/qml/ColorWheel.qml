// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Shapes
import LanternWise.Controls
import LanternWise.Templates

// The colour picker's free-choice page: a hue ring around a saturation/value square, each a
// Tab stop whose arrow keys step the colour, and both dragged with the mouse. All the
// geometry and colour maths are the picker model's; the wheel only draws and dispatches.
Item {
    id: wheel
    objectName: "colorWheel"

    // The picker whose colour the wheel shows and moves.
    required property ColorPickerModel picker

    width: picker.wheelDiameter
    height: picker.wheelDiameter

    Shape {
        anchors.fill: parent
        ShapePath {
            fillRule: ShapePath.OddEvenFill
            strokeColor: ring.activeFocus ? Theme.primary : Theme.outline
            strokeWidth: ring.activeFocus ? 2 : 1
            fillGradient: ConicalGradient {
                centerX: wheel.picker.wheelDiameter / 2
                centerY: wheel.picker.wheelDiameter / 2
                angle: 0
                GradientStop { position: 0 / 6; color: "#FF0000" }
                GradientStop { position: 1 / 6; color: "#FFFF00" }
                GradientStop { position: 2 / 6; color: "#00FF00" }
                GradientStop { position: 3 / 6; color: "#00FFFF" }
                GradientStop { position: 4 / 6; color: "#0000FF" }
                GradientStop { position: 5 / 6; color: "#FF00FF" }
                GradientStop { position: 6 / 6; color: "#FF0000" }
            }
            PathSvg { path: wheel.picker.ringPath }
        }
    }

    // Keyboard stop of the ring: the arrow keys turn the hue.
    Item {
        id: ring
        objectName: "colorRing"
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onLeftPressed: wheel.picker.nudgeHue(-5)
        Keys.onDownPressed: wheel.picker.nudgeHue(-5)
        Keys.onRightPressed: wheel.picker.nudgeHue(5)
        Keys.onUpPressed: wheel.picker.nudgeHue(5)
    }

    Rectangle {
        id: square
        objectName: "colorSquare"
        x: wheel.picker.squareRect.x
        y: wheel.picker.squareRect.y
        width: wheel.picker.squareRect.width
        height: wheel.picker.squareRect.height
        radius: 4
        activeFocusOnTab: true
        border.width: activeFocus ? 2 : 0
        border.color: Theme.primary
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "white" }
            GradientStop { position: 1; color: wheel.picker.hueColor }
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        Keys.onLeftPressed: wheel.picker.nudgeSquare(-0.05, 0)
        Keys.onRightPressed: wheel.picker.nudgeSquare(0.05, 0)
        Keys.onUpPressed: wheel.picker.nudgeSquare(0, 0.05)
        Keys.onDownPressed: wheel.picker.nudgeSquare(0, -0.05)
    }

    // The handles: rings of the chosen hue and of the chosen colour.
    Rectangle {
        x: wheel.picker.hueHandle.x - width / 2
        y: wheel.picker.hueHandle.y - height / 2
        width: wheel.picker.ringWidth + 4
        height: width
        radius: width / 2
        color: wheel.picker.hueColor
        border.width: 2
        border.color: "white"
    }
    Rectangle {
        x: wheel.picker.squareHandle.x - width / 2
        y: wheel.picker.squareHandle.y - height / 2
        width: 16
        height: 16
        radius: 8
        color: wheel.picker.opaqueColor
        border.width: 2
        border.color: wheel.picker.contentColor
    }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            mouse.accepted = picker.pressWheel(Qt.point(mouse.x, mouse.y))
        }
        onPositionChanged: mouse => picker.dragWheel(Qt.point(mouse.x, mouse.y))
        onReleased: wheel.picker.releaseWheel()
        onCanceled: wheel.picker.releaseWheel()
    }
}
