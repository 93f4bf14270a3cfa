// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.Controls

// The About page's link row: every line centred, also after a wrap, in both directions.
Item {
    id: window
    width: 480
    height: 200

    Component {
        id: flowComponent
        CentredFlow {
            spacing: 4
            Rectangle { implicitWidth: 80; implicitHeight: 40 }
            Rectangle { implicitWidth: 80; implicitHeight: 40 }
            Rectangle { implicitWidth: 80; implicitHeight: 40 }
        }
    }

    TestCase {
        name: "CentredFlow"
        when: windowShown

        function test_lines_data() {
            return [
                { tag: "one line", width: 400, mirrored: false, xs: [76, 160, 244], ys: [0, 0, 0], height: 40 },
                { tag: "wrapped", width: 200, mirrored: false, xs: [18, 102, 60], ys: [0, 0, 44], height: 84 },
                { tag: "wrapped, right to left", width: 200, mirrored: true, xs: [102, 18, 60], ys: [0, 0, 44],
                  height: 84 },
                { tag: "one to a line", width: 90, mirrored: false, xs: [5, 5, 5], ys: [0, 44, 88], height: 128 },
            ]
        }
        function test_lines(data) {
            const flow = createTemporaryObject(flowComponent, window, { width: data.width })
            flow.LayoutMirroring.enabled = data.mirrored
            tryCompare(flow, "implicitHeight", data.height)
            for (let i = 0; i < 3; ++i) {
                compare(flow.children[i].x, data.xs[i], "x of " + i)
                compare(flow.children[i].y, data.ys[i], "y of " + i)
            }
        }

        // A child that grows (another language's text) lays the lines out anew.
        function test_followsItsChildren() {
            const flow = createTemporaryObject(flowComponent, window, { width: 400 })
            flow.children[2].implicitWidth = 300
            tryCompare(flow, "implicitHeight", 84)
            compare(flow.children[2].x, 50)
            compare(flow.children[0].x, 118)
        }
    }
}
