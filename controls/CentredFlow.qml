// SPDX-License-Identifier: MIT
import QtQuick

// Lays its visible children out in lines as a Flow does, as many to a line as fit, and
// centres every line, also when the children wrap to more lines than one (a Flow leaves
// the lines after a break at its start edge). Right to left (LayoutMirroring) the
// children run from the right.
Item {
    id: flow

    property real spacing: 0
    // The width of all children on one line.
    readonly property real naturalWidth: lineWidth(visibleChildren())

    implicitWidth: naturalWidth
    implicitHeight: 0

    // The children whose size and visibility the lines follow, each connected once. They
    // are let go when the flow goes: its children outlive it for a moment (they change
    // their visibility as they leave it), and a layout called then has no flow to read.
    property var followed: []

    onWidthChanged: relayout()
    onSpacingChanged: relayout()
    onChildrenChanged: {
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (followed.indexOf(child) >= 0)
                continue
            child.implicitWidthChanged.connect(relayout)
            child.implicitHeightChanged.connect(relayout)
            child.visibleChanged.connect(relayout)
            followed.push(child)
        }
        relayout()
    }
    LayoutMirroring.onEnabledChanged: relayout()
    Component.onCompleted: relayout()
    Component.onDestruction: {
        for (const child of followed) {
            if (!child)
                continue
            child.implicitWidthChanged.disconnect(relayout)
            child.implicitHeightChanged.disconnect(relayout)
            child.visibleChanged.disconnect(relayout)
        }
        followed = []
    }

    function visibleChildren() {
        const shown = []
        for (let i = 0; i < children.length; ++i)
            if (children[i].visible)
                shown.push(children[i])
        return shown
    }

    function lineWidth(items) {
        let w = 0
        for (let i = 0; i < items.length; ++i)
            w += items[i].implicitWidth + (i > 0 ? spacing : 0)
        return w
    }

    function relayout() {
        const items = visibleChildren()
        const lines = []
        let line = []
        for (const item of items) {
            if (line.length > 0 && lineWidth(line.concat([item])) > width) {
                lines.push(line)
                line = []
            }
            line.push(item)
        }
        if (line.length > 0)
            lines.push(line)
        const mirrored = LayoutMirroring.enabled
        let y = 0
        for (const row of lines) {
            let x = (width - lineWidth(row)) / 2
            let height = 0
            for (const item of row) {
                item.width = item.implicitWidth
                item.x = mirrored ? width - x - item.width : x
                x += item.width + spacing
                height = Math.max(height, item.implicitHeight)
            }
            for (const item of row)
                item.y = y + (height - item.implicitHeight) / 2
            y += height + (row === lines[lines.length - 1] ? 0 : spacing)
        }
        implicitHeight = y
    }
}
