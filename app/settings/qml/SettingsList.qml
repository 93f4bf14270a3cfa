// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Settings

// The settings list: one card per section of the controller, and the dialogs its rows
// open. The main page places it as its settings mode.
ListView {
    id: list
    objectName: "settingsList"

    property var body: ({ left: 0, right: 0 })
    property real bottomRoom: 8
    // Answers "sampleLibrary" requests; given by the main page.
    property var openSampleLibrary: null
    // The JSON export and import of the library; their rows show only when both are given.
    property var exportData: null
    property var importData: null
    readonly property alias controller: page

    signal aboutClicked()
    signal showPrompts()

    leftMargin: body.left + 12
    rightMargin: body.right + 12
    topMargin: 8
    bottomMargin: bottomRoom
    spacing: 12
    clip: true
    // Keyed: a change updates the rows it touches, so the list stays where it is.
    model: page.sectionModel
    delegate: SettingsSection {
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        controller: page
        onRowTapped: row => page.activate(row.key)
    }

    // Keys moving through the rows (Tab): the list follows the control that has them, so
    // that it never sits out of sight or under the bottom bar. Clicks move nothing.
    Connections {
        target: list.Window.window
        // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
        // qmllint disable type
        function onActiveFocusItemChanged() { Qt.callLater(list.reveal, list.Window.activeFocusItem) }
        // qmllint enable type
    }
    function reveal(item) {
        if (!item || !item.visualFocus)
            return
        let inside = item.parent
        while (inside && inside !== list.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(list.contentItem, 0, 0).y - 8
        const first = list.originY - list.topMargin
        const y = PageLayout.revealContentY(top, top + item.height + 16, list.contentY, list.height,
                                            list.bottomMargin, first,
                                            list.originY + list.contentHeight + list.bottomMargin - list.height)
        if (y !== list.contentY)
            list.contentY = y
    }

    SettingsPageController {
        id: page
        requests: requests
        onAboutRequested: list.aboutClicked()
        onShowPromptsRequested: list.showPrompts()
        dataTransfer: list.exportData !== null && list.importData !== null
        onExportRequested: {
            const exportData = list.exportData
            exportData()
        }
        onImportRequested: {
            const importData = list.importData
            importData()
        }
        onAccentDialogRequested: Navigator.openDialog(accentDialog.createObject(list, { controller: page }))
        onLanguageDialogRequested: {
            Navigator.openDialog(languageDialog.createObject(list))
        }
        onLanguageDialogDone: list.languageDialogClosed()
        onHotkeyRecorderRequested: (title, stored) => Navigator.showHotkeyRecorder(title, stored, hotkey => {
            if (hotkey)
                page.applyRecordedHotkey(hotkey)
        })
    }
    signal languageDialogClosed()

    SettingsRequests {
        id: requests
        onRequested: (id, kind, args) => list.answer(id, kind, args)
    }

    function answer(id, kind, args) {
        switch (kind) {
        case "confirm":
            Navigator.showConfirmDialog(args.title, args.message, ok => requests.finish(id, ok))
            break
        case "deleteChoice": {
            const sheet = deleteSheet.createObject(list, { hasUser: args.hasUser, texts: page.texts })
            Navigator.openDialog(sheet, result => { requests.finish(id, result); sheet.destroy() })
            break
        }
        case "sampleLibrary":
            if (list.openSampleLibrary)
                list.openSampleLibrary(added => requests.finish(id, added))
            else
                requests.finish(id, false)
            break
        default:
            requests.finish(id, undefined)
        }
    }

    Component { id: accentDialog; AccentColorDialog {} }
    Component { id: deleteSheet; DeleteDataSheet {} }
    Component {
        id: languageDialog
        LanguageDialog {
            // The controller's texts by key (a map: read untyped).
            readonly property var texts: page.texts
            items: page.languageDialog.languages
            selectedTag: page.languageDialog.tag
            title: texts.language
            exportTooltip: texts.editTranslation
            cancelText: texts.cancel
            showExport: Shell.desktop
            iconFamily: IconFont.family
            dark: Theme.dark
            accent: Theme.primary
            surfaceColor: Theme.surfaceContainerHigh
            onChosen: tag => page.languageDialog.choose(tag)
            onExportClicked: page.languageDialog.exportTranslation()
            Component.onCompleted: list.languageDialogClosed.connect(close)
        }
    }
}
