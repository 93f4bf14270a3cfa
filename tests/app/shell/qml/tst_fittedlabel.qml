// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtTest
import LanternWise.Controls

// The captions of bars and tiles: the long single words and the two-word captions of the
// shipped languages, at the narrowest room they get (a bottom-bar tab of a 360-wide
// window, a send-page tile), are shown whole: at most two lines, no line wider than the
// room, nothing elided or dropped.
Item {
    width: 480
    height: 400

    Component {
        id: labelComponent
        Item {
            property alias label: label
            FittedLabel { id: label }
        }
    }

    TestCase {
        name: "FittedLabel"
        when: windowShown

        function test_shownWhole_data() {
            const captions = ["Einstellungen", "Synchronizacja", "Синхронизация", "Налаштування",
                              "Sincronizzazione", "Περισσότερα", "Копировать", "Daha fazla", "Mai mult",
                              "Synchronisation", "Copy prompt text", "Sync"]
            const rows = []
            for (const width of [72, 74, 104])
                for (const text of captions)
                    rows.push({ tag: text + " in " + width, text: text, width: width })
            return rows
        }
        function test_shownWhole(data) {
            const holder = createTemporaryObject(labelComponent, this, { width: data.width })
            const label = holder.label
            label.text = data.text
            waitForRendering(label)
            verify(!label.truncated, "cut")
            verify(label.lineCount <= 2, "lines: " + label.lineCount)
            verify(label.contentWidth <= data.width + 0.5, "content " + label.contentWidth + " in " + data.width)
            verify(label.contentHeight <= label.height + 0.5, "height " + label.contentHeight + " of " + label.height)
        }

        // A caption that fits keeps its style's size; a long one is shrunk only as far as
        // its longest word needs.
        function test_shrinksOnlyAsNeeded() {
            const holder = createTemporaryObject(labelComponent, this, { width: 104 })
            const label = holder.label
            label.text = "Sync"
            waitForRendering(label)
            const full = label.contentHeight
            label.text = "Synchronizacja"
            waitForRendering(label)
            compare(label.contentHeight, full)
            holder.width = 60
            waitForRendering(label)
            verify(label.contentHeight < full, "not shrunk: " + label.contentHeight)
            verify(label.contentHeight > full / 2, "shrunk too far: " + label.contentHeight)
        }
    }
}
