// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import LanternWise.Controls

// A one-line text field with an outline (radius 8; 1 px in the outline-variant colour,
// 1.5 px in the primary colour while focused) and its label: inside the outline, as a
// placeholder, while the field is empty and unfocused; otherwise small on the outline's
// top edge, which leaves a gap for it. At the leading edge in either text direction.
TextField {
    id: field

    property string label
    // The label sits on the outline's top edge, half of it above: room for that half.
    readonly property real labelRoom: 8
    readonly property bool raised: activeFocus || text !== "" || preeditText !== ""
    readonly property color outlineColor: activeFocus ? Theme.primary : Theme.outlineVariant
    readonly property real outlineWidth: activeFocus ? 1.5 : 1

    topInset: labelRoom
    topPadding: labelRoom + 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16
    implicitHeight: labelRoom + 56
    placeholderText: ""
    color: Theme.onSurface
    Accessible.name: label

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    background: Shape {
        // qmllint enable deferred-property-id
        id: outline
        // Stroked inside the field's box; the gap runs from 4 px before to 4 px after
        // the raised label.
        readonly property real inset: field.outlineWidth / 2
        readonly property real r: 8
        readonly property real gapStart: field.raised ? Math.max(r, floating.x - 4) : r
        readonly property real gapEnd: field.raised ? Math.min(width - r, floating.x + floating.width + 4) : r
        implicitWidth: 200
        implicitHeight: 56
        ShapePath {
            strokeColor: field.outlineColor
            strokeWidth: field.outlineWidth
            fillColor: "transparent"
            // Clockwise from the gap's end along the top edge, round the box, back to the
            // gap's start.
            startX: outline.gapEnd
            startY: outline.inset
            PathLine { x: outline.width - outline.r; y: outline.inset }
            PathArc { x: outline.width - outline.inset; y: outline.r; radiusX: outline.r - outline.inset; radiusY: outline.r - outline.inset }
            PathLine { x: outline.width - outline.inset; y: outline.height - outline.r }
            PathArc { x: outline.width - outline.r; y: outline.height - outline.inset; radiusX: outline.r - outline.inset; radiusY: outline.r - outline.inset }
            PathLine { x: outline.r; y: outline.height - outline.inset }
            PathArc { x: outline.inset; y: outline.height - outline.r; radiusX: outline.r - outline.inset; radiusY: outline.r - outline.inset }
            PathLine { x: outline.inset; y: outline.r }
            PathArc { x: outline.r; y: outline.inset; radiusX: outline.r - outline.inset; radiusY: outline.r - outline.inset }
            PathLine { x: outline.gapStart; y: outline.inset }
        }
    }

    Label {
        id: floating
        objectName: "outlinedFieldLabel"
        text: field.label
        textFormat: Text.PlainText
        // Small on the edge, or as large as the text in the middle of the box.
        font.pixelSize: field.raised ? Theme.bodySmall.pixelSize : field.font.pixelSize
        font.family: field.font.family
        color: field.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        elide: Text.ElideRight
        width: Math.min(implicitWidth, field.width - field.leftPadding - field.rightPadding)
        x: field.LayoutMirroring.enabled ? field.width - field.rightPadding - width : field.leftPadding
        y: field.raised ? field.labelRoom - height / 2 : field.labelRoom + (field.height - field.labelRoom - height) / 2
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
}
