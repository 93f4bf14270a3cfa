// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls

// The settings tab of the main page. The settings list and its page state (the sync
// spin, the pictures that failed, the scroll position) exist while the tab is the
// selected one — also while a page (About, the sample library) is pushed over the main
// page, so that flows which return from it find the list where they left it.
Loader {
    id: tab

    // The settings tab is the main page's current tab.
    property bool selected: false
    property var body
    // The room the main page's bottom bar takes, kept free below the last row.
    property real bottomRoom: 8
    // (done(added)) opens the sample library.
    property var openSampleLibrary: null
    // () the JSON export and import; the settings list shows their rows once both are given.
    property var exportData: null
    property var importData: null
    signal aboutClicked()
    signal showPrompts()

    visible: selected
    // By the address the shell registered: the list's files are compiled when the tab first
    // shows, not with the home page at start-up. Not by `visible`: that turns false
    // whenever a page covers the main page.
    source: selected ? Navigator.routeUrl("settingsList") : ""
    onLoaded: {
        item.body = Qt.binding(() => tab.body)
        item.bottomRoom = Qt.binding(() => tab.bottomRoom)
        item.openSampleLibrary = Qt.binding(() => tab.openSampleLibrary)
        item.exportData = Qt.binding(() => tab.exportData)
        item.importData = Qt.binding(() => tab.importData)
        item.aboutClicked.connect(tab.aboutClicked)
        item.showPrompts.connect(tab.showPrompts)
    }
}
