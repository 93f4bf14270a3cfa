// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// The bottom bar: the three tabs, the gap of the docked floating button and the
// account switch; its height animates with bottomBarVisible.
Item {
    id: bar

    required property HomeController home
    property var body
    readonly property real fullHeight: 56

    height: home.bars.bottomVisible ? fullHeight : 0
    clip: true
    // The bar of a start stands in place at the first frame; later it slides as it shows
    // and hides.
    ShownChanges {
        id: shown
        item: bar
        ready: bar.home.library.promptsLoaded && bar.home.library.categoriesLoaded
    }
    Behavior on height {
        enabled: shown.watched
        NumberAnimation { duration: 375; easing.type: Easing.InOutCubic }
    }

    TintedBackground {
        anchors.fill: parent
        opacity: Theme.dark ? 0.93 : 0.95
    }
    // Taps between the items stay on the bar.
    MouseArea { anchors.fill: parent }

    component TabItem: ItemDelegate {
        id: tabItem
        property HomeController home
        property int tab
        property int codePoint
        property int selectedCodePoint
        property string label
        readonly property bool current: home.nav.tab === tab
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        // The caption gets the whole width of the tab: long words need it.
        leftPadding: 2
        rightPadding: 2
        // Tab stops; a click leaves the keys with the page.
        focusPolicy: Qt.TabFocus
        onClicked: home.selectHomeTab(tab)
        Accessible.role: Accessible.PageTab
        // An item delegate names itself a list item again when a screen reader comes up.
        Accessible.onRoleChanged: if (Accessible.role !== Accessible.PageTab) Accessible.role = Accessible.PageTab
        Accessible.name: label
        Accessible.selectable: true
        Accessible.selected: current
        Accessible.onPressAction: home.selectHomeTab(tab)
        FocusRing { control: tabItem; shapeRadius: 8; anchors.margins: 4 }
        // The press ripple drawn in place: the style's is drawn at the window's corner by
        // Qt Quick's software renderer, the bar being clipped.
        background: InkRipple { control: tabItem; implicitHeight: tabItem.Material.delegateHeight }
        contentItem: Column {
            spacing: 4
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                codePoint: tabItem.current ? tabItem.selectedCodePoint : tabItem.codePoint
                color: tabItem.current ? Theme.primary : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.64)
            }
            FittedLabel {
                text: tabItem.label
                color: tabItem.current ? Theme.primary : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.64)
            }
        }
    }

    RowLayout {
        y: 0
        // Hidden (it hides on scroll), none of its items is a Tab stop.
        visible: bar.height > 0
        width: parent.width - bar.body.left - bar.body.right
        x: bar.body.left
        height: bar.fullHeight
        spacing: 0
        TabItem {
            home: bar.home
            objectName: "promptsTab"
            tab: HomeTab.Prompts
            codePoint: HomeIcons.promptsTab
            selectedCodePoint: HomeIcons.promptsTabSelected
            label: Tr.text("libraryPrompts")
        }
        TabItem {
            home: bar.home
            objectName: "categoriesTab"
            tab: HomeTab.Categories
            codePoint: HomeIcons.categoriesTab
            selectedCodePoint: HomeIcons.categoriesTabSelected
            label: Tr.text("libraryCategories")
        }
        Item { Layout.preferredWidth: 48 }
        TabItem {
            home: bar.home
            objectName: "settingsTab"
            tab: HomeTab.Settings
            codePoint: HomeIcons.settingsTab
            selectedCodePoint: HomeIcons.settingsTabSelected
            label: Tr.text("settingsTitle")
        }
        ItemDelegate {
            id: accountItem
            objectName: "accountItem"
            focusPolicy: Qt.TabFocus
            FocusRing { control: accountItem; shapeRadius: 8; anchors.margins: 4 }
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            leftPadding: 2
            rightPadding: 2
            onClicked: bar.home.actions.toggleAccountFromHome()
            Accessible.role: Accessible.Button
            // An item delegate names itself a list item again when a screen reader comes up.
            Accessible.onRoleChanged: if (Accessible.role !== Accessible.Button) Accessible.role = Accessible.Button
            Accessible.name: Tr.text("syncTitle")
            Accessible.checkable: true
            Accessible.checked: bar.home.bars.signedIn
            Accessible.onPressAction: bar.home.actions.toggleAccountFromHome()
            // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
            // qmllint disable deferred-property-id
            contentItem: Column {
                // qmllint enable deferred-property-id
                spacing: 4
                Switch {
                    id: accountSwitch
                    objectName: "accountSwitch"
                    anchors.horizontalCenter: parent.horizontalCenter
                    // A Material switch at 24 px high (three quarters of its size), drawn at
                    // that size: a scaled switch cannot share the scene graph's batches with
                    // the rest of the page and costs the first frame a drawing pipeline of its
                    // own.
                    height: 24
                    padding: 0
                    spacing: 0
                    checked: bar.home.bars.signedIn
                    // The item around it is the Tab stop.
                    focusPolicy: Qt.NoFocus
                    // The item around it speaks for it.
                    Accessible.ignored: true
                    // The Material indicator's track and handle at that size. The handle's
                    // shadow would be a layer (a render pass of its own): a thin edge stands
                    // in for it, so that the light handle of the off state shows on a light bar.
                    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
                    // qmllint disable deferred-property-id
                    indicator: Item {
                        // qmllint enable deferred-property-id
                        x: accountSwitch.leftPadding + (accountSwitch.availableWidth - width) / 2
                        y: accountSwitch.topPadding + (accountSwitch.availableHeight - height) / 2
                        implicitWidth: 29
                        implicitHeight: 24
                        Rectangle {
                            width: parent.width
                            height: 11
                            radius: height / 2
                            y: (parent.height - height) / 2
                            color: accountSwitch.enabled ? (accountSwitch.checked ? accountSwitch.Material.switchCheckedTrackColor : accountSwitch.Material.switchUncheckedTrackColor)
                                                         : accountSwitch.Material.switchDisabledTrackColor
                        }
                        Rectangle {
                            id: accountHandle
                            objectName: "accountSwitchHandle"
                            x: Math.max(0, Math.min(parent.width - width, accountSwitch.visualPosition * parent.width - width / 2))
                            y: (parent.height - height) / 2
                            width: 15
                            height: 15
                            radius: width / 2
                            border.width: 1
                            border.color: Qt.rgba(0, 0, 0, Theme.dark ? 0.5 : 0.24)
                            color: accountSwitch.enabled ? (accountSwitch.checked ? accountSwitch.Material.switchCheckedHandleColor : accountSwitch.Material.switchUncheckedHandleColor)
                                                         : accountSwitch.Material.switchDisabledHandleColor
                            Behavior on x {
                                enabled: !accountSwitch.pressed
                                SmoothedAnimation { duration: 300 }
                            }
                        }
                        InkRipple {
                            control: accountSwitch
                            centred: true
                            x: accountHandle.x + accountHandle.width / 2 - width / 2
                            y: accountHandle.y + accountHandle.height / 2 - height / 2
                            width: 21
                            height: 21
                            radius: 10.5
                            color: accountSwitch.checked ? accountSwitch.Material.highlightedRippleColor : accountSwitch.Material.rippleColor
                        }
                    }
                    // The switch shows the sign-in state; flipping it asks the page.
                    onToggled: {
                        checked = Qt.binding(() => bar.home.bars.signedIn)
                        bar.home.actions.toggleAccountFromHome()
                    }
                }
                FittedLabel {
                    text: Tr.text("syncTitle")
                    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.64)
                }
            }
        }
    }
}
