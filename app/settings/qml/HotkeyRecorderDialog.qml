// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Settings

// Records a new hotkey. finished(storedText) with the recorded combination for "OK";
// finished(null) for "Cancel", Escape and a tap outside.
//   Navigator.showHotkeyRecorder(title, currentStoredText, hotkey => …)
Dialog {
    id: dialog

    // The stored text of the hotkey to start from; empty starts with none.
    property string initialHotkey
    // What finished() reports: set by "OK" only.
    property var answer: null
    // The recorder has the keys from the moment the dialog opens.
    readonly property Item defaultFocus: recorderView

    signal finished(var hotkey)

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 416, 416)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 20

    Material.background: Theme.surfaceContainerHigh

    HotkeyRecorder {
        id: recorder
    }
    // While the dialog records, it has the whole keyboard: a combination another program
    // holds reaches the recorder too, which shows it and refuses it.
    KeyboardHold {
        window: recorderView.Window.window
        active: dialog.opened
    }
    // Before the first frame, so OK starts enabled when there is an initial hotkey.
    Component.onCompleted: recorder.start(initialHotkey)

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    header: Label {
        text: dialog.title
        visible: text.length > 0
        font: Theme.headlineSmall
        color: Theme.onSurface
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(320, dialog.availableWidth)
            Layout.preferredHeight: 64
            radius: 16
            color: "transparent"
            border.width: recorderView.activeFocus ? 2 : 1
            // A combination no global hotkey may use (a bare letter, Shift+letter, one another
            // program holds) is shown framed in the error colour, and OK stays disabled.
            border.color: recorder.hasHotkey && !recorder.acceptable ? Theme.error
                        : recorderView.activeFocus ? Theme.primary : Theme.outline

            // Takes every key while focused, so Tab, Return and Space can be recorded too,
            // and the application's shortcuts (Control+Q) as well.
            Item {
                id: recorderView
                objectName: "hotkeyRecorderView"
                anchors.fill: parent
                focus: true
                Keys.onShortcutOverride: event => event.accepted = true
                Keys.onPressed: event => {
                    if (recorder.keyPressed(event.key, event.modifiers, event.nativeScanCode) === HotkeyRecorder.Cancel)
                        dialog.reject()
                    event.accepted = true
                }
                Keys.onReleased: event => event.accepted = true

                KeyCapView {
                    anchors.centerIn: parent
                    keyCaps: recorder.keyCaps
                }
                TapHandler {
                    onTapped: recorderView.forceActiveFocus()
                }
            }
        }

        Label {
            objectName: "hotkeyRecorderHint"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            // A combination another program holds would fail to register: said at once.
            text: recorder.heldElsewhere ? Tr.format("settingsHotkeyRegisterFailed", { hotkey: recorder.label })
                                         : Tr.text("hotkeyRecorderHint")
            font: Theme.bodySmall
            color: recorder.heldElsewhere ? Theme.error : Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottomMargin: 16
            anchors.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            // The buttons never take the focus: keys keep going to the recorder.
            Button {
                objectName: "hotkeyCancel"
                flat: true
                focusPolicy: Qt.NoFocus
                font: Theme.labelLarge
                text: Tr.text("commonCancel")
                Material.foreground: Theme.primary
                onClicked: dialog.reject()
            }
            FilledButton {
                objectName: "hotkeyOk"
                text: Tr.text("commonOk")
                enabled: recorder.acceptable
                focusPolicy: Qt.NoFocus
                onClicked: dialog.accept()
            }
        }
    }

    onAccepted: answer = recorder.storedText
    onClosed: {
        finished(answer)
        destroy()
    }
}
