// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App
import LanternWise.Controls

// The application icon in a 256-pixel box, from the asset that suits the screen.
Item {
    implicitWidth: 256
    implicitHeight: 256

    Image {
        anchors.fill: parent
        source: Shell.appIconSource(Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
