// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// One entry of the language picker: the badge and the language's own name.
RowLayout {
    property string tag

    spacing: 12

    LocaleBadge {
        text: Shell.localeBadge(parent.tag)
    }
    Label {
        Layout.fillWidth: true
        // Names of languages not loaded yet show their tags.
        text: (Tr.revision, Shell.ownLanguageName(parent.tag))
        font: Theme.bodyLarge
        color: Theme.onSurface
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
