// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// Outer ids are read inside the list's delegate. Qt 6.4's qmllint sees them only in bound
// components (pragma ComponentBehavior: Bound), and Qt 6.4 makes no bound list footer: those
// lines are left out of its unqualified-access check.

// The bottom sheet of the seventeen field kinds. Finishes with the chosen row, or with
// no result when dismissed. The rows are built in the current language each time.
SheetPanel {
    id: sheet
    objectName: "insertFieldMenu"
    maxWidth: 440
    contentPadding: 0

    InsertFieldMenuModel { id: entries }

    defaultFocus: list

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 8

        Label {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: Tr.text("editorInputControls")
            font.family: Theme.headlineSmall.family
            font.pixelSize: Theme.headlineSmall.pixelSize
            font.weight: Font.Bold
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
        }

        ListView {
            id: list
            objectName: "insertFieldList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(0.7 * (sheet.parent ? sheet.parent.height : 600), 390)
            clip: true
            model: entries
            keyNavigationEnabled: true
            currentIndex: 0
            highlightFollowsCurrentItem: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            footer: Item { width: 1; height: 16 }

            // Home and End: the first and the last field kind.
            Keys.onPressed: event => {
                if (event.modifiers !== Qt.NoModifier || (event.key !== Qt.Key_Home && event.key !== Qt.Key_End))
                    return
                currentIndex = event.key === Qt.Key_Home ? 0 : count - 1
                event.accepted = true
            }
            Keys.onReturnPressed: sheet.done(currentIndex)
            Keys.onEnterPressed: sheet.done(currentIndex)

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string title
                required property string snippet
                required property int glyph
                objectName: "insertFieldRow" + index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                topPadding: 6
                bottomPadding: 6
                contentItem: RowLayout {
                    spacing: 16
                    Icon { codePoint: row.glyph; size: 24; color: Theme.primary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: row.title
                            font: Theme.bodyLarge
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.snippet
                            font: Theme.bodyMedium
                            color: Theme.onSurfaceVariant
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                }
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                onClicked: sheet.done(index)
                // qmllint enable unqualified
            }
        }
    }
}
