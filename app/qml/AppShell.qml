// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App

// The application-wide keys. Inner views see keys first; only what they leave
// unhandled arrives here.
FocusScope {
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
            Navigator.dismissTop()
            event.accepted = true
        } else if (event.key === Qt.Key_Q && event.modifiers === Qt.ControlModifier) {
            desktopIntegration.quitApp()
            event.accepted = true
        }
    }
}
