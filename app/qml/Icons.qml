// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick
import LanternWise.App

// The icon font and the code points the shell uses (Material Icons).
QtObject {
    readonly property string family: IconFont.family

    readonly property int info: 0xE88E
    readonly property int error: 0xE000
    readonly property int close: 0xE5CD
    readonly property int arrowDropDown: 0xE5C5
    readonly property int infoOutline: 0xE88F
}
