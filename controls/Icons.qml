// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick

// The code points of the icon font (IconFont.family, Material Icons) that the shell uses.
QtObject {
    readonly property int info: 0xE88E
    readonly property int error: 0xE000
    readonly property int close: 0xE5CD
    readonly property int arrowDropDown: 0xE5C5
    readonly property int infoOutline: 0xE88F
}
