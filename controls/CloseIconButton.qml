// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.I18n

ToolButton {
    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    contentItem: Icon { codePoint: Icons.close; size: 24; color: Theme.onSurfaceVariant }
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: Tr.text("commonClose")
    Accessible.name: Tr.text("commonClose")
}
