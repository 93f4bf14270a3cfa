// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// One paragraph of the body: its text in one text item, laid out line by line in each
// line's own direction, with the field controls standing in the lines like words.
TemplateTextFlow {
    id: paragraph

    // The text takes this item's width and gives it its height.
    textItem: prose
    rightToLeftFallback: !Tr.leftToRight

    TextEdit {
        id: prose
        objectName: "paragraphText"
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
        // The paragraph gives each place its field, the page and its width; a place is as
        // large as its control. One handler here rather than one in each place.
        delegate: FieldInput {}
        onItemAdded: (index, item) => paragraph.placeControl(index, item)
    }
}
