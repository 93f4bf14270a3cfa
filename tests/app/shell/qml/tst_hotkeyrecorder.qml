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

    TestCase {
        name: "HotkeyRecorder"
        when: windowShown

        readonly property string current: '{"usageCode":458771,"modifiers":["meta","shift"]}'
        property var root: null

        function init() {
            root = createTemporaryObject(rootComponent, window)
            verify(root)
            tryCompare(Navigator, "depth", 1)
            root.forceActiveFocus()
        }

        // The texts of the key caps drawn under `item`, in order.
        function shownCaps(item) {
            let caps = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "keyCap")
                    caps.push(child.modelData)
                else
                    caps = caps.concat(shownCaps(child))
            }
            return caps
        }

        // `keys`: presses sent to the open dialog; `close`: how it is left.
        function test_recorder_data() {
            return [
                { tag: "record then OK", initial: "", keys: [[Qt.Key_K, Qt.ControlModifier | Qt.AltModifier]],
                  close: "hotkeyOk", expected: '{"usageCode":458766,"modifiers":["alt","control"]}',
                  caps: ["Ctrl", "Alt", "K"] },
                { tag: "modifier presses alone do not count", initial: current,
                  keys: [[Qt.Key_Shift, Qt.ShiftModifier], [Qt.Key_Control, Qt.ControlModifier]],
                  close: "hotkeyOk", expected: current, caps: ["Super", "Shift", "P"] },
                { tag: "OK at once returns the current hotkey", initial: current, keys: [],
                  close: "hotkeyOk", expected: current, caps: ["Super", "Shift", "P"] },
                { tag: "Control, Shift and a digit", initial: current,
                  keys: [[Qt.Key_Exclam, Qt.ShiftModifier | Qt.ControlModifier]],
                  close: "hotkeyOk", expected: '{"usageCode":458782,"modifiers":["control","shift"]}',
                  caps: ["Ctrl", "Shift", "1"] },
                // The application's own Control+Q does not take the key from the recorder.
                { tag: "Control+Q is recorded", initial: current, keys: [[Qt.Key_Q, Qt.ControlModifier]],
                  close: "hotkeyOk", expected: '{"usageCode":458772,"modifiers":["control"]}', caps: ["Ctrl", "Q"] },
                { tag: "Cancel after recording", initial: current, keys: [[Qt.Key_F5, Qt.NoModifier]],
                  close: "hotkeyCancel", expected: null, caps: ["F5"] },
                { tag: "Escape after recording", initial: "", keys: [[Qt.Key_F5, Qt.MetaModifier]],
                  close: "escape", expected: null, caps: ["Super", "F5"] },
                { tag: "tap outside", initial: current, keys: [], close: "outside", expected: null,
                  caps: ["Super", "Shift", "P"] },
            ]
        }
        function test_recorder(data) {
            let answer = "unset"
            const dialog = Navigator.showHotkeyRecorder("Show/hide", data.initial, h => answer = h)
            tryCompare(dialog, "opened", true)
            const ok = findChild(dialog.footer, "hotkeyOk")
            compare(ok.enabled, data.initial !== "")
            for (const press of data.keys)
                keyClick(press[0], press[1])
            const view = findChild(dialog.contentItem, "hotkeyRecorderView")
            verify(view.activeFocus)
            compare(shownCaps(view), data.caps)
            if (data.close === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.close === "outside")
                mouseClick(root, 5, 5)
            else
                mouseClick(findChild(dialog.footer, data.close))
            tryVerify(() => answer !== "unset")
            compare(answer, data.expected)
            // The Escape that closed the dialog does not reach the shell.
            compare(Navigator.depth, 1)
        }

        // A combination that would be taken from everyone's typing is shown, but OK stays
        // disabled (also after a usable start) until a usable one is pressed.
        function test_unusableCombination_data() {
            return [
                { tag: "bare letter", key: Qt.Key_A, modifiers: Qt.NoModifier, caps: ["A"] },
                { tag: "Shift and a letter", key: Qt.Key_A, modifiers: Qt.ShiftModifier, caps: ["Shift", "A"] },
                { tag: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier, caps: ["SPACE"] },
                { tag: "Enter", key: Qt.Key_Return, modifiers: Qt.NoModifier, caps: ["ENTER"] },
            ]
        }
        function test_unusableCombination(data) {
            let answer = "unset"
            const dialog = Navigator.showHotkeyRecorder("Show/hide", current, h => answer = h)
            tryCompare(dialog, "opened", true)
            const ok = findChild(dialog.footer, "hotkeyOk")
            verify(ok.enabled)
            keyClick(data.key, data.modifiers)
            const view = findChild(dialog.contentItem, "hotkeyRecorderView")
            compare(shownCaps(view), data.caps)
            verify(!ok.enabled)
            mouseClick(ok)
            verify(dialog.opened)
            keyClick(Qt.Key_F5, Qt.NoModifier)
            verify(ok.enabled)
            mouseClick(findChild(dialog.footer, "hotkeyCancel"))
            tryVerify(() => answer !== "unset")
            compare(answer, null)
        }

        // The filled OK draws the theme's text colour for the primary fill (the style's own
        // choice was dark text at 3:1 on a light primary).
        function test_okReadsOnItsFill() {
            let answer = "unset"
            const dialog = Navigator.showHotkeyRecorder("Show/hide", current, h => answer = h)
            tryCompare(dialog, "opened", true)
            const ok = findChild(dialog.footer, "hotkeyOk")
            verify(ok.enabled)
            compare(ok.contentItem.color, Theme.onPrimary)
            compare(ok.background.color, Theme.primary)
            mouseClick(findChild(dialog.footer, "hotkeyCancel"))
            tryVerify(() => answer !== "unset")
        }

        // Without a hotkey to start from, OK stays disabled until a key is recorded.
        function test_okWaitsForARecording() {
            let answer = "unset"
            const dialog = Navigator.showHotkeyRecorder("Show/hide", "", h => answer = h)
            tryCompare(dialog, "opened", true)
            const ok = findChild(dialog.footer, "hotkeyOk")
            verify(!ok.enabled)
            mouseClick(ok)
            keyClick(Qt.Key_Alt, Qt.AltModifier)
            verify(!ok.enabled)
            verify(dialog.opened)
            keyClick(Qt.Key_Space, Qt.ControlModifier)
            verify(ok.enabled)
            mouseClick(ok)
            tryVerify(() => answer !== "unset")
            compare(answer, '{"usageCode":458796,"modifiers":["control"]}')
        }
    }
}
