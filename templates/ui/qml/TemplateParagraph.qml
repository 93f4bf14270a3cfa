// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App

// One paragraph of the body: words and inline controls flowing and wrapping like text, with
// explicit line breaks.
Flow {
    id: paragraph

    // Words (text), field positions (0 or more) and line breaks (-1 - blank lines).
    property var items: []
    property var fields: []
    property var missing: []
    property var controller: null
    property bool preview: false
    readonly property real lineHeight: Math.ceil(metrics.height)
    // Words and controls share one row height, so controls sit centred on the text line.
    readonly property real rowHeight: Math.max(lineHeight + 8, 34)

    spacing: 0

    TextMetrics { id: metrics; font: Theme.bodyLarge; text: "Ag" }

    Repeater {
        model: paragraph.items
        delegate: Loader {
            required property var modelData
            sourceComponent: typeof modelData === "string" ? word : (modelData >= 0 ? control : lineBreak)
            Component {
                id: word
                Text {
                    text: modelData
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                    height: Math.max(implicitHeight, paragraph.rowHeight)
                    verticalAlignment: Text.AlignVCenter
                    width: Math.min(implicitWidth, paragraph.width)
                    wrapMode: implicitWidth > paragraph.width ? Text.WrapAnywhere : Text.NoWrap
                }
            }
            Component {
                id: control
                FieldInput {
                    field: paragraph.fields[modelData] || ({})
                    controller: paragraph.controller
                    preview: paragraph.preview
                    missing: paragraph.missing.indexOf(modelData) >= 0
                    windowWidth: paragraph.width
                    width: Math.min(item ? item.implicitWidth : 96, paragraph.width)
                    height: Math.max(paragraph.rowHeight, item ? item.implicitHeight : 0)
                }
            }
            Component {
                id: lineBreak
                // Full width ends the line; a positioner skips items of no height, so at least 1 px.
                Item { width: paragraph.width; height: Math.max(1, (-1 - modelData) * paragraph.lineHeight) }
            }
        }
    }
}
