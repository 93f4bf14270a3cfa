// SPDX-License-Identifier: MIT
import QtQuick

// Whether a change of a view is one the user watches, so that it may animate: not while
// the view's window is hidden, and not before the window has drawn a frame since it was
// shown with the view `ready` (its data loaded). What changed meanwhile (the library of a
// start, a sync while hidden) is laid out with the first frame after the show and shows in
// place there: a card growing in or a bar sliding up then would move what a click already
// on its way aims at.
QtObject {
    id: changes

    required property Item item
    property bool ready: true
    property bool watched: false

    readonly property Connections shows: Connections {
        target: changes.item.Window.window
        function onVisibleChanged() {
            if (!changes.item.Window.window.visible)
                changes.watched = false
        }
    }
    // Only until the first such frame: no call per frame after it.
    readonly property Connections frames: Connections {
        target: changes.item.Window.window
        enabled: !changes.watched
        // On the GUI thread, after the frame's layout and animations.
        function onAfterAnimating() {
            if (changes.ready && changes.item.Window.window.visible)
                changes.watched = true
        }
    }
    onReadyChanged: if (!ready) watched = false
}
