// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App
import LanternWise.I18n
import LanternWise.Templates

// One paragraph of the body: its text in one text item, laid out line by line in each
// line's own direction, with the field controls standing in the lines like words.
TemplateTextFlow {
    id: paragraph

    // Texts, field positions (0 or more) and line breaks (-1 - blank lines).
    property var fields: []
    property var missing: []
    property var controller: null
    property bool preview: false

    implicitHeight: prose.implicitHeight
    textItem: prose
    rightToLeftFallback: !Tr.leftToRight

    TextEdit {
        id: prose
        objectName: "paragraphText"
        width: paragraph.width
        // Text to read, not to edit or select: presses reach the page and the controls.
        enabled: false
        readOnly: true
        selectByMouse: false
        activeFocusOnPress: false
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        font: Theme.bodyLarge
        color: Theme.onSurface
    }

    Repeater {
        model: paragraph.fieldSlots
        delegate: FieldInput {
            required property int index
            required property var modelData
            field: paragraph.fields[modelData] || ({})
            controller: paragraph.controller
            preview: paragraph.preview
            missing: paragraph.missing.indexOf(modelData) >= 0
            windowWidth: paragraph.width
            width: Math.min(controlWidth, paragraph.width)
            height: controlHeight
            Component.onCompleted: paragraph.placeControl(index, this)
        }
    }
}
