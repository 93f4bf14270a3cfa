// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App
import LanternWise.Controls

// The application-wide keys. Inner views see Escape first; only what they leave
// unhandled arrives here.
FocusScope {
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
            Navigator.dismissTop()
            event.accepted = true
        }
    }

    // Control+Q quits from wherever the keys are: a text field, an open dialog or picker
    // (whose keys never reach this scope) or a file panel.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        autoRepeat: false
        onActivated: Shell.quit()
    }
}
