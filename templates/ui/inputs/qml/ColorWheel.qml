// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Shapes
import LanternWise.App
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
                centerX: picker.wheelDiameter / 2
                centerY: picker.wheelDiameter / 2
                angle: 0
                GradientStop { position: 0 / 6; color: "#FF0000" }
                GradientStop { position: 1 / 6; color: "#FFFF00" }
                GradientStop { position: 2 / 6; color: "#00FF00" }
                GradientStop { position: 3 / 6; color: "#00FFFF" }
                GradientStop { position: 4 / 6; color: "#0000FF" }
                GradientStop { position: 5 / 6; color: "#FF00FF" }
                GradientStop { position: 6 / 6; color: "#FF0000" }
            }
            PathSvg { path: picker.ringPath }
        }
    }

    // Keyboard stop of the ring: the arrow keys turn the hue.
    Item {
        id: ring
        objectName: "colorRing"
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onLeftPressed: picker.nudgeHue(-5)
        Keys.onDownPressed: picker.nudgeHue(-5)
        Keys.onRightPressed: picker.nudgeHue(5)
        Keys.onUpPressed: picker.nudgeHue(5)
    }

    Rectangle {
        id: square
        objectName: "colorSquare"
        x: picker.squareRect.x
        y: picker.squareRect.y
        width: picker.squareRect.width
        height: picker.squareRect.height
        radius: 4
        activeFocusOnTab: true
        border.width: activeFocus ? 2 : 0
        border.color: Theme.primary
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "white" }
            GradientStop { position: 1; color: picker.hueColor }
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        Keys.onLeftPressed: picker.nudgeSquare(-0.05, 0)
        Keys.onRightPressed: picker.nudgeSquare(0.05, 0)
        Keys.onUpPressed: picker.nudgeSquare(0, 0.05)
        Keys.onDownPressed: picker.nudgeSquare(0, -0.05)
    }

    // The handles: rings of the chosen hue and of the chosen colour.
    Rectangle {
        x: picker.hueHandle.x - width / 2
        y: picker.hueHandle.y - height / 2
        width: picker.ringWidth + 4
        height: width
        radius: width / 2
        color: picker.hueColor
        border.width: 2
        border.color: "white"
    }
    Rectangle {
        x: picker.squareHandle.x - width / 2
        y: picker.squareHandle.y - height / 2
        width: 16
        height: 16
        radius: 8
        color: picker.opaqueColor
        border.width: 2
        border.color: picker.contentColor
    }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            mouse.accepted = picker.pressWheel(Qt.point(mouse.x, mouse.y))
        }
        onPositionChanged: mouse => picker.dragWheel(Qt.point(mouse.x, mouse.y))
        onReleased: picker.releaseWheel()
        onCanceled: picker.releaseWheel()
    }
}
