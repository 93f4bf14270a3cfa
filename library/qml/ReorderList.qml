// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.App
import LanternWise.Library

// Reorder mode: the category groups with their prompts. Dragging a handle moves the
// group or the prompt through the controller's edited order; nothing is written until
// reordering finishes.
ListView {
    id: list

    required property var home
    property real bottomRoom: 0

    model: home.reorderGroups
    boundsBehavior: Flickable.StopAtBounds
    interactive: home.listMode !== 3
    footer: Item { width: 1; height: list.bottomRoom }
    moveDisplaced: Transition { NumberAnimation { properties: "y"; duration: 200 } }
    move: Transition { NumberAnimation { properties: "y"; duration: 200 } }

    // A group drag moves the group through the edited order as the pointer passes
    // other groups (the list keeps the dragged delegate).
    property int dragFrom: -1

    function beginGroupDrag(index) {
        dragFrom = index
        home.reorderDragStarted()
    }
    function dragGroupTo(sceneY) {
        const y = mapFromItem(null, 0, sceneY).y
        const target = indexAt(10, y + contentY)
        if (dragFrom >= 0 && target >= 0 && target !== dragFrom) {
            home.moveReorderGroup(dragFrom, target)
            dragFrom = target
        }
    }
    function endDrag() {
        dragFrom = -1
        home.reorderDragEnded()
    }

    delegate: Column {
        id: group
        required property int index
        required property string categoryId
        required property string name
        required property var categoryColor
        required property int glyph
        required property int promptCount
        required property bool expanded
        required property var prompts
        width: ListView.view.width

        CategoryRow {
            width: parent.width
            home: list.home
            categoryId: group.categoryId
            name: group.name
            categoryColor: group.categoryColor
            glyph: group.glyph
            count: group.promptCount
            inGroup: true
            expanded: group.expanded
            canExpand: group.promptCount > 0
            onTapped: if (group.promptCount > 0) list.home.toggleReorderGroup(group.categoryId)
            onHandlePressed: list.beginGroupDrag(group.index)
            onHandleMoved: sceneY => list.dragGroupTo(sceneY)
            onHandleReleased: list.endDrag()
        }
        Item {
            width: parent.width
            height: group.expanded && group.promptCount > 0 ? cards.height + 8 : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 375; easing.type: Easing.InOutCubic } }
            // The tree lines in the category's colour.
            Rectangle {
                x: 30.5
                y: -8
                width: 3
                height: Math.max(0, (group.promptCount - 1) * 64 + 33.5)
                color: group.categoryColor
            }
            Column {
                id: cards
                width: parent.width
                Repeater {
                    model: group.prompts
                    delegate: Item {
                        id: slot
                        required property var modelData
                        required property int index
                        // A dragged card follows the pointer and lands in its slot when
                        // released (the cards are rebuilt after each move).
                        property real startY: 0
                        property real offset: 0
                        width: cards.width
                        height: 64
                        z: offset !== 0 ? 1 : 0
                        Rectangle {
                            x: 33.5
                            y: 26
                            width: 6.5
                            height: 3
                            color: group.categoryColor
                        }
                        PromptCard {
                            width: parent.width
                            y: slot.offset
                            home: list.home
                            row: slot.modelData
                            index: slot.index
                            reorderMode: true
                            onHandlePressed: sceneY => {
                                slot.startY = sceneY
                                list.home.reorderDragStarted()
                            }
                            onHandleMoved: sceneY => slot.offset = sceneY - slot.startY
                            onHandleReleased: {
                                const target = Math.max(0, Math.min(group.promptCount - 1, slot.index + Math.round(slot.offset / 64)))
                                slot.offset = 0
                                list.home.reorderDragEnded()
                                list.home.movePromptInGroup(group.categoryId, slot.index, target)
                            }
                        }
                    }
                }
            }
        }
    }
}
