// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n

// The editor's category choice: the chosen category's mark, opening a menu of the live
// categories. `categories` holds {id, name, icon, color} items.
ToolButton {
    id: picker

    property var categories: []
    property int selectedIndex: -1
    property var selected: ({})

    signal chosen(string id)

    implicitWidth: 48
    implicitHeight: 48
    contentItem: CategoryMark {
        category: picker.selectedIndex >= 0 ? picker.selected : null
        size: 32
    }
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: picker.selected && picker.selected.name ? picker.selected.name : Tr.text("libraryCategories")
    Accessible.name: ToolTip.text
    enabled: categories.length > 0
    onClicked: Navigator.openDialog(menu)

    AppMenu {
        id: menu
        objectName: "categoryMenu"
        y: picker.height
        width: Math.min(Math.max(200, widest.width + 32 + 8 + 64), (picker.Window.window ? picker.Window.window.width : 400) - 48)

        // The widest name, laid out once per change of the names.
        TextMetrics {
            id: widest
            font: Theme.titleLarge
            text: {
                let longest = ""
                for (const c of picker.categories)
                    if (c.name.length > longest.length)
                        longest = c.name
                return longest
            }
        }

        Repeater {
            model: picker.categories
            MenuItem {
                id: categoryItem
                required property var modelData
                required property int index
                objectName: "categoryMenuItem" + index
                highlighted: index === picker.selectedIndex
                contentItem: RowLayout {
                    spacing: 8
                    CategoryMark { category: categoryItem.modelData; size: 32 }
                    Label {
                        Layout.fillWidth: true
                        text: categoryItem.modelData.name
                        textFormat: Text.PlainText
                        font: Theme.titleLarge
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.onSurface
                    }
                }
                onTriggered: picker.chosen(modelData.id)
            }
        }
    }
}
