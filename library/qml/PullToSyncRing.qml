// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Shapes
import LanternWise.Controls

// The ring of pull-to-sync: it fills up with the pull and spins while the sync runs.
Shape {
    id: ring

    // The PullToSync that shows it (named untyped: that file uses this one).
    required property var pull

    width: 24
    height: 24
    readonly property color stroke: ring.pull.home.bars.signedIn ? Theme.primary : Theme.onSurfaceMuted
    ShapePath {
        strokeColor: ring.stroke
        strokeWidth: 2.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: 12
            centerY: 12
            radiusX: 10
            radiusY: 10
            startAngle: -90
            sweepAngle: ring.pull.home.actions.syncing ? 270 : 360 * Math.min(1, ring.pull.distance / ring.pull.threshold)
        }
    }
    RotationAnimator on rotation {
        running: ring.pull.home.actions.syncing
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
