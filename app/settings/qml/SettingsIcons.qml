// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick

// Glyphs of the shipped icon font (Material Icons) for the settings page's controls; each
// row's own comes with the row.
QtObject {
    readonly property var sync: ({ off: 0xE628, upload: 0xE2C3, connecting: 0xE2C2, done: 0xE2BF, download: 0xE2C0 })
    readonly property int syncNow: 0xE627
    readonly property int signedIn: 0xE853
    readonly property int themeLight: 0xE430
    readonly property int themeSystem: 0xE1AB
    readonly property int themeDark: 0xE3A8
    readonly property int editTranslation: 0xE3C9
    readonly property int boxChecked: 0xE834
    readonly property int boxUnchecked: 0xE835
    readonly property int copy: 0xE14D
    readonly property int paste: 0xE14F
    readonly property int deleteDataOnly: 0xE16C
    readonly property int deleteUserAccount: 0xE7FD

    function rowIcon(row) {
        return row.glyph || 0xE8B8
    }
}
