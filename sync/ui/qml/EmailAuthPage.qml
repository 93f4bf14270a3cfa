// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.Account

// The e-mail page, over the sign-in sheet: it covers the window and slides up from the
// bottom. finished(true) after a sign-in, finished(false) after a sign-up that waits for
// its confirmation, finished(undefined) when closed.
Popup {
    id: page
    objectName: "emailAuthPage"

    property var result: undefined
    signal finished(var result)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    enter: Transition {
        NumberAnimation { property: "y"; from: page.height; to: 0; duration: 300; easing.type: Easing.Linear }
    }
    exit: Transition {
        NumberAnimation { property: "y"; from: 0; to: page.height; duration: 300; easing.type: Easing.Linear }
    }
    background: GradientFill {}
    onClosed: finished(result)

    EmailAuthController {
        id: form
        onCloseRequested: value => { page.result = value; page.close() }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: Math.max(16, (parent.width - width) / 2)
            width: Math.min(480, page.width - 32)
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Label {
                    text: "\ue0be"   // mail
                    font.family: IconFont.family
                    font.pixelSize: 28
                    color: Theme.primary
                }
                Label {
                    objectName: "emailPageTitle"
                    Layout.fillWidth: true
                    text: form.texts.title
                    font.pixelSize: Theme.titleLarge.pixelSize
                    font.bold: true
                    color: Theme.onSurface
                }
                CloseIconButton {
                    objectName: "emailPageClose"
                    onClicked: page.close()
                }
            }
            Label {
                Layout.fillWidth: true
                text: form.texts.hint
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.onSurfaceVariant
            }
            TextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                placeholderText: form.texts.emailLabel
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                enabled: !form.busy
                focus: true
                onTextChanged: form.email = text
                onAccepted: form.submit()
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    placeholderText: form.texts.passwordLabel
                    echoMode: form.passwordVisible ? TextInput.Normal : TextInput.Password
                    passwordCharacter: "\u2022"
                    enabled: !form.busy
                    onTextChanged: form.password = text
                    onAccepted: form.submit()
                }
                ToolButton {
                    objectName: "passwordVisibility"
                    enabled: !form.busy
                    text: form.passwordVisible ? "\ue8f5" : "\ue8f4"   // visibility_off / visibility
                    font.family: IconFont.family
                    font.pixelSize: 22
                    ToolTip.visible: hovered
                    ToolTip.text: form.passwordVisible ? form.texts.hide : form.texts.show
                    onClicked: form.togglePasswordVisible()
                }
            }
            Button {
                id: submitButton
                objectName: "emailSubmit"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                text: form.texts.submit
                enabled: !form.busy
                highlighted: true
                Material.background: Theme.primary
                Material.foreground: Theme.onPrimary
                background: ButtonBackground { control: submitButton; fill: Theme.primary }
                onClicked: form.submit()
            }
            Button {
                objectName: "forgotPassword"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: form.texts.forgot
                enabled: !form.busy
                onClicked: form.sendPasswordReset()
            }
            Button {
                objectName: "switchMode"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: form.texts.switchMode
                enabled: !form.busy
                onClicked: form.toggleCreateMode()
            }
        }
    }
}
