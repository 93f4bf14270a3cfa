// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.Library

// Outer ids are read inside the components of this list. Qt 6.4's qmllint sees them only in
// bound components (pragma ComponentBehavior: Bound), and Qt 6.4 makes no bound list footer
// and loads none with a Loader: those lines are left out of its unqualified-access check.

// Reorder mode: the category groups with their prompts. Dragging a handle moves the
// group or the prompt through the controller's edited order; nothing is written until
// reordering finishes.
ListView {
    id: list

    required property HomeController home
    property real bottomRoom: 0

    model: home.reorder.groups
    boundsBehavior: Flickable.StopAtBounds
    interactive: home.nav.mode !== HomeMode.ReorderDrag
    // Outer ids, see the note at the top.
    // qmllint disable unqualified
    footer: Item { width: 1; height: list.bottomRoom }
    // qmllint enable unqualified
    // Rows glide to their new places, except while a group is dragged: the rows under the
    // pointer decide where the group goes, so they stand in their places at once.
    moveDisplaced: dragFrom >= 0 ? null : glide
    move: dragFrom >= 0 ? null : glide
    Transition {
        id: glide
        NumberAnimation { properties: "y"; duration: 200 }
    }

    // A group drag moves the group through the edited order as the pointer passes the
    // rows of other groups (the list keeps the dragged delegate).
    property int dragFrom: -1

    function beginGroupDrag(groupIndex) {
        dragFrom = groupIndex
        home.reorder.dragStarted()
    }
    // The rows are the delegates below, which have no type of their own: read untyped.
    function groupIndexOf(row) {
        return row.groupIndex
    }
    function dragGroupTo(sceneY) {
        // The moves of the edited order reach the rows once a frame; two pointer steps in
        // one frame (a fast hand, a busy machine) would read the rows as they were.
        forceLayout()
        const y = mapFromItem(null, 0, sceneY).y
        const row = indexAt(10, y + contentY)
        const target = row >= 0 ? itemAtIndex(row) : null
        if (dragFrom >= 0 && target && groupIndexOf(target) !== dragFrom) {
            // Read before the move: the move gives the rows their new group indices at
            // once, and the target's would then name the place the group just left, so
            // every further step over the same row would swap the two groups back.
            const to = groupIndexOf(target)
            home.reorder.moveGroup(dragFrom, to)
            dragFrom = to
        }
    }
    function endDrag() {
        dragFrom = -1
        home.reorder.dragEnded()
    }

    // One row per group and one per card of an expanded group: only the rows in sight
    // are made, however many prompts a group holds.
    delegate: Item {
        id: entry
        required property int index
        required property bool isGroup
        required property int groupIndex
        required property int indexInGroup
        required property bool lastInGroup
        required property string categoryId
        required property string name
        required property var categoryColor
        required property int glyph
        required property int promptCount
        required property bool expanded
        required property var card
        width: ListView.view.width
        // The last card keeps the room below its group.
        height: isGroup ? (groupRow.item ? (groupRow.item as Item).implicitHeight : 64) : 64 + (lastInGroup ? 8 : 0)
        z: slot.offset !== 0 ? 1 : 0

        Loader {
            id: groupRow
            width: parent.width
            active: entry.isGroup
            sourceComponent: CategoryRow {
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                home: list.home
                categoryId: entry.categoryId
                name: entry.name
                categoryColor: entry.categoryColor
                glyph: entry.glyph
                count: entry.promptCount
                inGroup: true
                expanded: entry.expanded
                canExpand: entry.promptCount > 0
                onTapped: if (entry.promptCount > 0) list.home.reorder.toggleGroup(entry.categoryId)
                onHandlePressed: list.beginGroupDrag(entry.groupIndex)
                onHandleMoved: sceneY => list.dragGroupTo(sceneY)
                onHandleReleased: list.endDrag()
                // qmllint enable unqualified
            }
        }

        // A card: the tree line in the category's colour, its tick, and the card.
        Item {
            id: slot
            visible: !entry.isGroup
            width: parent.width
            height: 64
            // A dragged card follows the pointer and lands in its place when released.
            property real startY: 0
            property real offset: 0
            Rectangle {
                x: 30.5
                y: entry.indexInGroup === 0 ? -8 : 0
                width: 3
                height: entry.lastInGroup ? 27.5 - y : 64 - y
                color: entry.categoryColor
            }
            Rectangle {
                x: 33.5
                y: 26
                width: 6.5
                height: 3
                color: entry.categoryColor
            }
            Loader {
                width: parent.width
                y: slot.offset
                active: !entry.isGroup
                sourceComponent: PromptCard {
                    // Outer ids, see the note at the top.
                    // qmllint disable unqualified
                    home: list.home
                    row: entry.card
                    index: entry.indexInGroup
                    // qmllint enable unqualified
                    reorderMode: true
                    onHandlePressed: sceneY => {
                        slot.startY = sceneY
                        list.home.reorder.dragStarted()
                    }
                    onHandleMoved: sceneY => slot.offset = sceneY - slot.startY
                    onHandleReleased: {
                        const target = Math.max(0, Math.min(entry.promptCount - 1, entry.indexInGroup + Math.round(slot.offset / 64)))
                        slot.offset = 0
                        list.home.reorder.dragEnded()
                        list.home.reorder.movePrompt(entry.categoryId, entry.indexInGroup, target)
                    }
                }
            }
        }
    }
}
