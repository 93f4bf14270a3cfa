// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.App
import LanternWise.I18n
import LanternWise.Library

// The settings tab until the settings pages exist: the entries already built.
ListView {
    id: list
    objectName: "settingsList"

    property var body
    signal aboutClicked()

    leftMargin: body.left
    rightMargin: body.right
    model: 1
    delegate: ItemDelegate {
        objectName: "aboutEntry"
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        height: 56
        text: Tr.text("settingsAbout")
        font: Theme.titleMedium
        icon.width: 0
        onClicked: list.aboutClicked()
    }
}
