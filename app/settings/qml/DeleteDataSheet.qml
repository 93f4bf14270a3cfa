// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Settings

// "Choose what to delete": data only, or the user account (in the error colour).
SheetPanel {
    id: sheet
    objectName: "deleteDataSheet"

    property bool hasUser: false
    property var texts: ({})

    title: texts.deleteChoose || ""
    maxWidth: 440

    // A choice: its icon, then its texts, one under the other.
    component ChoiceRow: Row {
        id: choice
        property int icon
        property color color
        default property alias texts: lines.data
        spacing: 16
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: choice.icon
            size: 24
            color: choice.color
        }
        Column { id: lines; anchors.verticalCenter: parent.verticalCenter }
    }

    Column {
        width: parent.width
        topPadding: 8
        ItemDelegate {
            objectName: "deleteDataOnly"
            width: parent.width
            contentItem: ChoiceRow {
                icon: SettingsIcons.deleteDataOnly
                color: Theme.onSurfaceVariant
                Label { text: sheet.texts.deleteDataOnly || ""; font: Theme.bodyLarge; color: Theme.onSurface }
                Label { text: sheet.texts.deleteDataOnlyHint || ""; font: Theme.bodyMedium; color: Theme.onSurfaceVariant }
            }
            onClicked: sheet.done("dataOnly")
        }
        ItemDelegate {
            objectName: "deleteUserAccount"
            width: parent.width
            contentItem: ChoiceRow {
                icon: SettingsIcons.deleteUserAccount
                color: Theme.error
                Label { text: sheet.texts.deleteUserAccount || ""; font: Theme.bodyLarge; color: Theme.error }
                Label {
                    text: (sheet.hasUser ? sheet.texts.deleteAccountHint : sheet.texts.deleteSignInHint) || ""
                    font: Theme.bodyMedium; color: Theme.error
                }
            }
            onClicked: sheet.done("account")
        }
    }
}
