// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.App
import LanternWise.SyncImport

// The question's host: the dialog is made only once the question is asked, opens with
// it, and the user's button reaches the controller.
TestCase {
    id: testCase
    name: "ImportQuestion"
    width: 640
    height: 480
    visible: true
    when: windowShown

    Component { id: hostComponent; ImportLocalDataHost { anchors.fill: parent } }

    // What has the keys before the question, as a page's control would; the dialog opens
    // through the navigator, mounted here as the root view mounts it.
    Item {
        id: opener
        objectName: "opener"
        width: 10
        height: 10
        activeFocusOnTab: true
    }
    Component.onCompleted: Navigator.dialogParent = opener

    // The dialog is a loader's object and its buttons live in a popup: search those too.
    function findNamed(object, name) {
        if (!object)
            return null
        if (object.objectName === name)
            return object
        const lists = [object.children, object.data, object.contentChildren]
        for (const list of lists) {
            if (!list)
                continue
            for (let i = 0; i < list.length; ++i) {
                const found = findNamed(list[i], name)
                if (found)
                    return found
            }
        }
        for (const part of [object.item, object.contentItem, object.header, object.footer]) {
            if (part && part !== object) {
                const found = findNamed(part, name)
                if (found)
                    return found
            }
        }
        return null
    }

    function test_dialogIsMadeWhenAskedAndCarriesTheAnswer() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        compare(findNamed(host, "importLocalDataDialog"), null, "no dialog before the question")

        asker.ask()
        tryVerify(() => ImportLocalData.open)
        let dialog = null
        tryVerify(() => (dialog = findNamed(host, "importLocalDataDialog")) !== null && dialog.opened)
        const importButton = findNamed(dialog, "importLocalDataImport")
        verify(importButton)
        mouseClick(importButton)
        tryCompare(asker, "calls", ["import"])
        tryVerify(() => !ImportLocalData.open)
        tryVerify(() => !dialog.visible)

        // A second question reuses the dialog.
        asker.ask()
        tryVerify(() => dialog.opened)
        mouseClick(findNamed(dialog, "importLocalDataDiscard"))
        tryCompare(asker, "calls", ["import", "discard"])
    }

    // The keys start on Import, and Space imports; then the keys are back where they were.
    function test_keyboardAnswer() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        const before = asker.calls.length
        opener.forceActiveFocus(Qt.TabFocusReason)
        asker.ask()
        let dialog = null
        tryVerify(() => (dialog = findNamed(host, "importLocalDataDialog")) !== null && dialog.visible)
        const importButton = findNamed(dialog, "importLocalDataImport")
        verify(importButton.activeFocus, "Import has the keys as the question shows")
        keyClick(Qt.Key_Space)
        tryCompare(asker, "calls", asker.calls.slice(0, before).concat(["import"]))
        tryVerify(() => !dialog.visible)
        tryVerify(() => opener.activeFocus)
    }
}
