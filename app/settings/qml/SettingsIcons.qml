// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick

// Glyphs of the shipped icon font (Material Icons) for the settings rows, by row key.
QtObject {
    readonly property var rows: ({
        account: 0xE7FD, rememberInputs: 0xE890, newOnTop: 0xE25A, expandDef: 0xE5D7,
        samplePrompts: 0xE02F, exportData: 0xE2C6, importData: 0xE2C4, deleteAllData: 0xE92B,
        language: 0xE894, theme: 0xE3AB, accentColor: 0xE40A, slideAnimation: 0xE71C,
        edgeTrigger: 0xE949, hideTopBarOnScroll: 0xE5CE, hideBottomBarOnScroll: 0xE5CF,
        hotkey: 0xE312, autostart: 0xE8AC, sendFeedback: 0xE87F, homepage: 0xE88A, about: 0xE88E
    })
    readonly property var sync: ({ off: 0xE628, upload: 0xE2C3, connecting: 0xE2C2, done: 0xE2BF, download: 0xE2C0 })
    readonly property int syncNow: 0xE627
    readonly property int signedIn: 0xE853
    readonly property int sideLeft: 0xE5DC
    readonly property int sideRight: 0xE5DD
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
        if (row.key === "position")
            return row.value ? sideRight : sideLeft
        return rows[row.key] || 0xE8B8
    }
}
