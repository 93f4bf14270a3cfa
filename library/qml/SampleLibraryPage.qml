// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// Outer ids are read inside the components of this page's list. Qt 6.4's qmllint sees them
// only in bound components (pragma ComponentBehavior: Bound), and Qt 6.4 makes no bound list
// header: those lines are left out of its unqualified-access check.

// The sample library: whole catalogue categories to copy into the library. Closes
// with true after samples were added, false from the close button.
AppPage {
    id: page
    objectName: "sampleLibraryPage"
    pageResult: false

    readonly property alias samples: controller
    readonly property var body: PageLayout.computeBodyInsets(width)

    SampleLibraryController {
        id: controller
        navigator: requests
        onCloseRequested: added => page.close(added)
    }
    PageRequests {
        id: requests
        // The overwrite question is answered only by its buttons.
        onRequested: (id, kind, args) => {
            if (kind === "confirm")
                Navigator.showConfirmDialog(args.title, args.message, ok => requests.finish(id, ok), false)
            else
                requests.finish(id, undefined)
        }
    }
    // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
    // qmllint disable type
    Component.onCompleted: Qt.callLater(controller.firstFrameShown)
    // qmllint enable type

    // The select-all toggle's glyphs in the shipped icon font: all, none, some selected.
    function selectionGlyph() {
        if (controller.allSelected)
            return HomeIcons.boxChecked
        return controller.selectedCount === 0 ? HomeIcons.boxUnchecked : HomeIcons.boxIndeterminate
    }

    PageTopBar {
        id: bar
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        body: page.body
        RowLayout {
            anchors.fill: parent
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: Tr.text("sampleLibraryTitle")
                font: Theme.titleLarge
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            IconButton {
                id: selectAll
                objectName: "selectAllButton"
                // A Tab stop, unlike the library's other icon buttons: the page has no
                // keys of its own that a click on it would take away.
                focusPolicy: Qt.TabFocus
                codePoint: page.selectionGlyph()
                tip: controller.toggleTooltip
                enabled: !controller.busy
                onClicked: controller.toggleAll()
                FocusRing { control: selectAll; shapeRadius: selectAll.width / 2 }
            }
        }
        onCloseClicked: page.close(false)
    }

    ListView {
        id: list
        objectName: "sampleList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        clip: true
        spacing: 12
        // The model is the number of tiles, which a selection leaves alone: the tiles stay
        // (and the one with the keyboard keeps it) while their bindings follow the list.
        model: controller.total
        bottomMargin: fab.reservedHeight
        // The catalogue is a dozen tiles: all of them stay made, so that Tab walks them in
        // their order, whatever part of the list is in sight.
        cacheBuffer: 4000

        // A tile reached by Tab comes into sight, clear of the top bar and the bottom
        // button. Clicks move nothing.
        function reveal(item) {
            const top = item.mapToItem(list.contentItem, 0, 0).y - 8
            const first = list.originY - list.topMargin
            const y = PageLayout.revealContentY(top, top + item.height + 16, list.contentY, list.height,
                                                list.bottomMargin, first,
                                                list.originY + list.contentHeight + list.bottomMargin - list.height)
            if (y !== list.contentY)
                list.contentY = y
        }
        header: Column {
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            width: list.width
            // qmllint enable unqualified
            topPadding: 4
            bottomPadding: 16
            spacing: 16
            Label {
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                x: page.body.left + 24
                width: parent.width - page.body.left - page.body.right - 48
                // qmllint enable unqualified
                horizontalAlignment: Text.AlignHCenter
                text: Tr.text("sampleLibraryIntro")
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Flow {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitChips.width, parent.width - 32)
                spacing: 8
                SampleCountChip {
                    objectName: "categoryCounter"
                    // Outer ids, see the note at the top.
                    // qmllint disable unqualified
                    figure: controller.selectedCount + "/" + controller.total
                    noun: controller.categoriesNoun
                    // qmllint enable unqualified
                }
                SampleCountChip {
                    objectName: "promptCounter"
                    // Outer ids, see the note at the top.
                    // qmllint disable unqualified
                    figure: String(controller.promptCount)
                    noun: controller.promptsNoun
                    // qmllint enable unqualified
                }
            }
            Row {
                id: implicitChips
                visible: false
                spacing: 8
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                SampleCountChip { figure: controller.selectedCount + "/" + controller.total; noun: controller.categoriesNoun }
                SampleCountChip { figure: String(controller.promptCount); noun: controller.promptsNoun }
                // qmllint enable unqualified
            }
        }
        delegate: SampleCategoryTile {
            id: sampleTile
            required property int index
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            readonly property var modelData: controller.categories[index]
            x: page.body.left + 16
            width: list.width - page.body.left - page.body.right - 32
            // qmllint enable unqualified
            categoryId: modelData.id
            name: modelData.name
            glyph: modelData.glyph
            categoryColor: modelData.color
            promptCount: modelData.promptCount
            titles: modelData.titles
            selected: modelData.selected
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            interactive: !controller.busy
            onToggled: controller.toggleCategory(categoryId)
            onVisualFocusChanged: if (visualFocus) list.reveal(sampleTile)
            // qmllint enable unqualified
        }
    }

    GradientFab {
        id: fab
        objectName: "addSamplesButton"
        z: 3
        body: page.body
        backdropColor: Theme.washBottom
        text: Tr.text("sampleLibraryAdd")
        busy: controller.busy
        actionEnabled: controller.canAdd
        onClicked: controller.addSelected()
    }
}
