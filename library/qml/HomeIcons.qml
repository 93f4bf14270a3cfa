// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick

// Glyphs of the shipped icon font (Material Icons) used by the library pages, by role.
QtObject {
    readonly property int search: 0xE8B6
    readonly property int clear: 0xE14C
    readonly property int close: 0xE5CD
    readonly property int add: 0xE145
    readonly property int dropDown: 0xE5C5
    readonly property int drag: 0xE945
    readonly property int share: 0xE80D
    readonly property int restore: 0xE938
    readonly property int trashCan: 0xE872
    readonly property int deleteForever: 0xE92B
    readonly property int menu: 0xE5D4
    readonly property int pin: 0xF10D
    readonly property int fold: 0xE5D6
    readonly property int unfold: 0xE5D7
    readonly property int backToTop: 0xE5D8
    readonly property int run: 0xE037
    readonly property int edit: 0xE3C9
    readonly property int checked: 0xE86C
    readonly property int unchecked: 0xE836
    readonly property int boxChecked: 0xE834
    readonly property int boxUnchecked: 0xE835
    readonly property int boxIndeterminate: 0xE909
    readonly property int check: 0xE5CA
    readonly property int cardHandle: 0xE945
    readonly property int rowHandle: 0xE25D
    readonly property int chevron: 0xE5CC
    readonly property int importFile: 0xE9FC
    readonly property int allPrompts: 0xE8EF
    readonly property int trash: 0xE872
    readonly property int select: 0xE162
    readonly property int reorder: 0xE8FE
    readonly property int promptsTab: 0xE896
    readonly property int promptsTabSelected: 0xE241
    readonly property int categoriesTab: 0xE2C8
    readonly property int categoriesTabSelected: 0xE2C7
    readonly property int settingsTab: 0xE8B9
    readonly property int settingsTabSelected: 0xE8B8
    readonly property int about: 0xE88F
}
