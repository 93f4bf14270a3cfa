// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Account
import LanternWise.Controls

// Shows a sign-in sheet for every request of AuthSheets and answers it when the sheet
// has closed. The root view loads it once.
Item {
    id: host

    Connections {
        target: AuthSheets
        function onSheetRequested(requestId, allowGuest, toastBottomMargin) {
            // By its address: the sheet's files are compiled when it first opens, not at
            // start-up.
            const sheet = Qt.createComponent(Qt.resolvedUrl("AuthSheet.qml"))
                            .createObject(host, { allowGuest: allowGuest, toastBottomMargin: toastBottomMargin })
            Navigator.openDialog(sheet, result => {
                AuthSheets.finish(requestId, typeof result === "string" ? result : "")
                sheet.destroy()
            })
        }
    }

    Component.onCompleted: AuthSheets.attachHost()
    Component.onDestruction: AuthSheets.detachHost()
}
