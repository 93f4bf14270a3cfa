// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// The first-run language picker. With no stored language it shows the language in use.
ComboBox {
    id: picker

    // "" while the language follows the device.
    property string selectedTag: Shell.selectedLocaleTag
    readonly property string shownTag: selectedTag.length > 0 ? selectedTag : Tr.localeTag

    signal chosen(string tag)

    model: Shell.localeTags
    currentIndex: Shell.localeTagIndex(shownTag)
    flat: true
    implicitHeight: 48

    ToolTip.visible: hovered && !popup.visible
    ToolTip.delay: 600
    ToolTip.text: Tr.text("settingsUiLanguage")

    background: Rectangle {
        radius: 12
        color: picker.hovered ? Theme.surfaceContainerHigh : "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
        FocusRing { control: picker; shapeRadius: parent.radius }
    }

    contentItem: LanguageRow {
        tag: picker.shownTag
        // Stays beside the drop-down arrow; a long name wraps instead of widening the picker.
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        LayoutMirroring.enabled: !Tr.leftToRight
        LayoutMirroring.childrenInherit: true
    }
    leftPadding: 10
    rightPadding: 10 + (indicator ? indicator.width : 0)

    indicator: Icon {
        x: picker.mirrored ? 8 : picker.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        codePoint: Icons.arrowDropDown
        size: 24
        color: Theme.onSurfaceVariant
    }

    delegate: ItemDelegate {
        id: entry
        required property string modelData
        required property int index
        objectName: "languageEntry_" + modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: picker.highlightedIndex === index
        contentItem: LanguageRow { tag: entry.modelData }
        background: Rectangle {
            color: entry.highlighted || entry.hovered ? Theme.surfaceContainerHighest
                                                      : (entry.modelData === picker.shownTag ? Theme.secondaryContainer : "transparent")
        }
    }

    popup: Popup {
        y: picker.height + 4
        width: Math.max(picker.width, 240)
        height: Math.min(contentItem.implicitHeight, (picker.Window.height > 0 ? picker.Window.height : 600) - 140)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: picker.popup.visible ? picker.delegateModel : null
            currentIndex: picker.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 12
            color: Theme.surfaceContainer
            border.width: 1
            border.color: Theme.outlineVariant
        }
    }

    onActivated: index => chosen(Shell.localeTags[index])
}
