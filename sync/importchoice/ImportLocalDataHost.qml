// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.SyncImport

// Where the question about another account's data is shown. The dialog is made when
// the question is first asked (its files are compiled then, not at start-up) and kept
// for later questions; the view counts as attached from the start.
Item {
    id: host

    Loader {
        id: dialog
        property bool wanted: false
        active: wanted
        source: Qt.resolvedUrl("ImportLocalDataDialog.qml")
    }

    Connections {
        target: ImportLocalData
        function onChanged() {
            if (ImportLocalData.open)
                dialog.wanted = true
        }
    }

    Component.onCompleted: {
        ImportLocalData.attachView(true)
        if (ImportLocalData.open)
            dialog.wanted = true
    }
    // At shut-down the controller can go before the view.
    Component.onDestruction: if (ImportLocalData) ImportLocalData.attachView(false)
}
