// SPDX-License-Identifier: MIT
import QtQuick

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

    // By its address: the list's files are compiled when the tab first shows, not with
    // the home page at start-up.
    source: visible ? "qrc:/qt/qml/LanternWise/Settings/qml/SettingsList.qml" : ""
    onLoaded: {
        item.body = Qt.binding(() => tab.body)
        item.openSampleLibrary = Qt.binding(() => tab.openSampleLibrary)
        item.exportData = Qt.binding(() => tab.exportData)
        item.importData = Qt.binding(() => tab.importData)
        item.aboutClicked.connect(tab.aboutClicked)
        item.showPrompts.connect(tab.showPrompts)
    }
}
