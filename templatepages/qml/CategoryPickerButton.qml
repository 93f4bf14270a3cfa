// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n

// The editor's category choice: the chosen category's mark, opening a list of the live
// categories. `categories` holds {id, name, icon, color} items. The list makes rows only
// for what it shows, and only while it is open: a library may hold thousands of
// categories, and the page opens with the picker closed.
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

    function pick(index) {
        menu.close()
        picker.chosen(picker.categories[index].id)
    }

    Popup {
        id: menu
        objectName: "categoryMenu"
        y: picker.height
        width: Math.min(Math.max(200, widest.width + 32 + 8 + 64), (picker.Window.window ? picker.Window.window.width : 400) - 48)
        height: Math.min(list.contentHeight + topPadding + bottomPadding,
                         (picker.Window.window ? picker.Window.window.height : 600) - picker.height - 24)
        margins: 8
        topPadding: 8
        bottomPadding: 8
        leftPadding: 0
        rightPadding: 0
        focus: true

        background: PopupBackground {
            radius: 12
            color: Theme.surfaceContainer
            border.width: 1
            border.color: Theme.outlineVariant
        }

        // The widest name, laid out while the list shows.
        TextMetrics {
            id: widest
            font: Theme.titleLarge
            text: {
                if (!menu.visible)
                    return ""
                let longest = ""
                for (const c of picker.categories)
                    if (c.name.length > longest.length)
                        longest = c.name
                return longest
            }
        }

        // The list is named by id, so Qt builds it at once rather than deferred.
        // qmllint disable deferred-property-id
        contentItem: ListView {
            // qmllint enable deferred-property-id
            id: list
            objectName: "categoryList"
            clip: true
            focus: true
            model: menu.visible ? picker.categories : null
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
            // It opens on the chosen category, the keys on it too.
            onModelChanged: {
                currentIndex = picker.selectedIndex
                positionViewAtIndex(Math.max(0, currentIndex), ListView.Center)
            }
            Keys.onPressed: event => {
                const choose = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                if (choose && currentIndex >= 0) {
                    picker.pick(currentIndex)
                    event.accepted = true
                }
            }

            delegate: ItemDelegate {
                id: categoryItem
                required property var modelData
                required property int index
                objectName: "categoryMenuItem" + index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                focusPolicy: Qt.NoFocus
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
                onClicked: picker.pick(index)
            }
        }
    }
}
