// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtTest
import LanternWise.App
import LanternWise.Controls

Item {
    id: window
    width: 480
    height: 800

    Component {
        id: rootComponent
        AppRoot {
            anchors.fill: parent
            home: Component { AppPage { objectName: "testHome"; canDismiss: false } }
        }
    }
    Component {
        id: pageComponent
        AppPage { objectName: "pushed" }
    }
    Component {
        id: licensesComponent
        LicensesPage {}
    }

    TestCase {
        name: "Shell"
        when: windowShown

        property var root: null

        function init() {
            root = createTemporaryObject(rootComponent, window)
            verify(root)
            tryCompare(Navigator, "depth", 1)
            root.forceActiveFocus()
        }

        function cleanup() {
            Toasts.hide()
        }

        // Escape closes the top page with no result, and never the home page.
        function test_escapePopsPushedPageButNotHome() {
            let result = "unset"
            let closed = false
            Navigator.pushPage(pageComponent, {}, undefined, r => { closed = true; result = r })
            tryCompare(root.navigator, "busy", false)
            compare(Navigator.depth, 2)
            root.navigator.currentItem.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(root.navigator, "busy", false)
            compare(Navigator.depth, 1)
            verify(closed)
            compare(result, undefined)
            keyClick(Qt.Key_Escape)
            wait(0)
            compare(Navigator.depth, 1)
            compare(root.navigator.currentItem.objectName, "testHome")
        }

        // The licences page lists the bundled software; a tap on an entry shows its licence text.
        function test_licensesPageShowsTheLicenceText() {
            const page = Navigator.pushPage(licensesComponent, {})
            tryCompare(root.navigator, "busy", false)
            const entry = findChild(page, "license_SQLite")
            verify(entry)
            const text = findChild(entry, "licenseText")
            verify(!text.visible)
            mouseClick(entry)
            tryCompare(text, "visible", true)
            verify(text.text.indexOf("May you do good and not evil.") >= 0)
            mouseClick(entry)
            tryCompare(text, "visible", false)
        }

        function test_secondToastReplacesFirst() {
            Toasts.show("first")
            const first = Toasts.serial
            const bar = findChild(root, "toast")
            tryCompare(bar, "visible", true)
            Toasts.showError("second")
            compare(Toasts.serial, first + 1)
            compare(Toasts.message, "second")
            compare(findChild(root, "toastText").text, "second")
            verify(Toasts.error)
            compare(Toasts.durationMs, 10000)
        }

        function test_openPageHidesToastPushPageKeepsIt() {
            Toasts.show("kept")
            Navigator.pushPage(pageComponent, {})
            verify(Toasts.visible)
            Navigator.openPage(pageComponent, {})
            verify(!Toasts.visible)
        }

        function test_confirmDialog_data() {
            return [
                { tag: "escape", action: "escape", expected: false },
                { tag: "tap outside", action: "outside", expected: false },
                { tag: "cancel", action: "confirmCancel", expected: false },
                { tag: "ok", action: "confirmOk", expected: true },
            ]
        }
        function test_confirmDialog(data) {
            let answer = null
            const dialog = Navigator.showConfirmDialog("Title", "Message", ok => answer = ok)
            tryCompare(dialog, "opened", true)
            if (data.action === "escape") {
                keyClick(Qt.Key_Escape)
            } else if (data.action === "outside") {
                mouseClick(root, 5, 5)
            } else {
                const button = findChild(dialog.footer, data.action)
                verify(button)
                mouseClick(button)
            }
            tryVerify(() => answer !== null)
            compare(answer, data.expected)
            // Escape that closed the dialog does not pop a page as well.
            compare(Navigator.depth, 1)
        }
    }
}
