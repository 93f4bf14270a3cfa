// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Settings

// The settings tab of the main page. The settings list and its page state (the sync
// spin, the pictures that failed) exist only while the tab is shown.
Loader {
    id: tab

    property var body
    // (done(added)) opens the sample library.
    property var openSampleLibrary: null
    // () the JSON export and import; the settings list shows their rows once both are given.
    property var exportData: null
    property var importData: null
    signal aboutClicked()
    signal showPrompts()

    active: visible
    sourceComponent: SettingsList {
        body: tab.body
        openSampleLibrary: tab.openSampleLibrary
        exportData: tab.exportData
        importData: tab.importData
        onAboutClicked: tab.aboutClicked()
        onShowPrompts: tab.showPrompts()
    }
}
