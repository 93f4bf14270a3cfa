// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A full page on the navigator. Close it with close(result); Escape closes it without
// a result unless canDismiss is false.
Page {
    id: page

    property var pageTransition: Navigator.defaultTransition
    property var pageResult: undefined
    property bool canDismiss: true

    signal closed(var result)

    function close(result) {
        Navigator.closePage(page, result)
    }

    padding: 0
    background: GradientFill {}

    StackView.onRemoved: closed(pageResult)
}
