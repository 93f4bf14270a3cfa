// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// The root view: theme, text direction, the keyboard shell, the navigator with the
// home page, and the toast layer above everything.
Item {
    id: root

    // The running application gives the library's home page (RootView sets homeUrl);
    // without it (the shell's own tests) the placeholder stands in. By address, so that
    // only the page in use is compiled.
    property url homeUrl: ""
    property Component home: Qt.createComponent(String(homeUrl) !== "" ? homeUrl : Qt.resolvedUrl("PlaceholderHomePage.qml"))
    // The question about another account's data on the device (RootView sets it).
    property url importDialogUrl: ""
    readonly property alias navigator: stack
    // Nothing of the root view reaches past the window, so this clip changes no pixel; it
    // gives every batch a scissor. The scene graph builds a drawing pipeline per material,
    // pass and scissor use: with the lists and bars clipping and the rest not, each
    // material was built twice, and under Mesa's software rasteriser every pipeline is a
    // shader compiled before its first frame and kept in memory.
    clip: true

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface
    LayoutMirroring.enabled: !Tr.leftToRight
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    AppShell {
        id: shell
        anchors.fill: parent
        focus: true

        StackView {
            id: stack
            objectName: "pageStack"

            // How the next push or pop animates: "fade" or "slide".
            property string transitionKind: "fade"
            readonly property int duration: 300

            anchors.fill: parent
            focus: true
            initialItem: root.home

            pushEnter: transitionKind === "slide" ? slideIn : fadeIn
            popExit: transitionKind === "slide" ? slideOut : fadeOut
            // The page below stays in place while the new one covers it.
            pushExit: stay
            popEnter: stay
            replaceEnter: fadeIn
            replaceExit: stay

            Transition {
                id: fadeIn
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.duration; easing.type: Easing.Linear }
            }
            Transition {
                id: fadeOut
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.duration; easing.type: Easing.Linear }
            }
            Transition {
                id: slideIn
                NumberAnimation { property: "y"; from: stack.height; to: 0; duration: stack.duration; easing.type: Easing.Linear }
            }
            Transition {
                id: slideOut
                NumberAnimation { property: "y"; from: 0; to: stack.height; duration: stack.duration; easing.type: Easing.Linear }
            }
            Transition {
                id: stay
                PauseAnimation { duration: stack.duration }
            }
        }
    }

    // Neither host draws anything until it is asked: both are made beside the first frames
    // (asynchronous), not before the first one.
    Loader {
        active: String(root.importDialogUrl) !== ""
        asynchronous: true
        source: root.importDialogUrl
    }

    // The sign-in sheet and its e-mail page, for whichever page asks for them. By its
    // address, like the routes below: the shell alone knows the page modules.
    Loader {
        anchors.fill: parent
        asynchronous: true
        source: "qrc:/qt/qml/LanternWise/Account/qml/AuthSheetHost.qml"
    }

    // Above the sheets and dialogs while one is open (their layer shows only then), so
    // that their messages are seen.
    ToastHost {
        parent: Overlay.overlay && Overlay.overlay.visible ? Overlay.overlay as Item : root
        anchors.fill: parent
        z: 1000
    }

    // The window's tool tips are one shared popup: it goes with the window's focus (to
    // another application), whether the mouse or the keys had brought it. Where the keys
    // go is the navigator's.
    Connections {
        target: root.Window.window
        function onActiveChanged() {
            if (!root.Window.window.active)
                root.ToolTip.toolTip.close()
        }
    }

    // The pages that a page module opens in another module, by the names it asks the
    // navigator for. By address, so that a page is compiled when it first opens.
    readonly property var routes: ({
        editorPage: "qrc:/qt/qml/LanternWise/Templates/qml/PromptEditPage.qml",
        sendPage: "qrc:/qt/qml/LanternWise/Templates/qml/PromptSendPage.qml",
        settingsList: "qrc:/qt/qml/LanternWise/Settings/qml/SettingsList.qml",
        hotkeyRecorderDialog: "qrc:/qt/qml/LanternWise/Settings/qml/HotkeyRecorderDialog.qml",
        welcomePage: Qt.resolvedUrl("WelcomePage.qml"),
        aboutPage: Qt.resolvedUrl("AboutPage.qml")
    })

    Component.onCompleted: {
        Navigator.registerRoutes(routes)
        Navigator.stack = stack
        Navigator.dialogParent = root
    }
    Component.onDestruction: {
        if (Navigator.stack === stack) {
            Navigator.stack = null
            Navigator.dialogParent = null
        }
    }
}
