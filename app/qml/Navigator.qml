// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick
import QtQuick.Controls
import LanternWise.App

// Page navigation of the single application view, and the confirmation dialog.
//   Navigator.pushPage(aboutPage, {}, Navigator.slideUpTransition, result => …)
//   Navigator.openPage(editor, { promptId: id })          // hides the toast first
//   Navigator.showConfirmDialog(title, message, ok => …)
//   Navigator.showHotkeyRecorder(title, storedText, hotkey => …)
QtObject {
    id: nav

    // Set by the root view.
    property StackView stack: null
    property Item dialogParent: null

    readonly property var defaultTransition: ({ kind: "fade", duration: 300 })
    readonly property var slideUpTransition: ({ kind: "slide", direction: "bottomToTop", duration: 300 })
    readonly property int depth: stack ? stack.depth : 0

    // Loaded on first use: naming the dialog's type here would make the two files
    // depend on each other.
    property Component confirmDialog: null
    property Component hotkeyRecorderDialog: null

    // Pushes the page built from `component` with `properties`; `onClosed(result)` runs
    // when it leaves the stack (result undefined when it was closed without one).
    function pushPage(component, properties, transition, onClosed) {
        if (!stack) {
            console.warn("Navigator: no navigator mounted")
            return null
        }
        const t = transition || defaultTransition
        stack.transitionKind = t.kind
        const props = Object.assign({}, properties || {})
        props.pageTransition = t
        const page = stack.push(component, props)
        // The verbose log tells which page a flow opened.
        console.debug("Page opened: " + (page ? page.objectName : "none"))
        if (page && onClosed)
            page.closed.connect(onClosed)
        return page
    }

    function openPage(component, properties, transition, onClosed) {
        Toasts.hide()
        return pushPage(component, properties, transition, onClosed)
    }

    // Closes `page` (the top page) with `result`.
    function closePage(page, result) {
        if (!stack || stack.depth <= 1 || stack.currentItem !== page)
            return
        page.pageResult = result
        popTop()
    }

    function popTop() {
        const top = stack.currentItem
        stack.transitionKind = transitionKindOf(top)
        stack.pop()
        console.debug("Page closed: " + (top ? top.objectName : "none"))
    }

    // The pages are made from components this file does not name (a page's type would
    // make the files depend on each other): what a page holds is read from it untyped.
    function transitionKindOf(page) {
        return page && page.pageTransition ? page.pageTransition.kind : "fade"
    }

    // Escape: the top page goes unless it is the home page or refuses.
    function dismissTop() {
        if (!stack || stack.depth <= 1 || stack.busy)
            return false
        const top = stack.currentItem
        if (top && top.canDismiss === false)
            return false
        popTop()
        return true
    }

    // The dialogs too are made from components this file does not name.
    function openDialog(dialog, onResult) {
        if (onResult)
            dialog.finished.connect(onResult)
        dialog.open()
        return dialog
    }

    // `onResult(confirmed)`: true only for "OK"; "Cancel", Escape and a tap outside
    // (when `barrierDismissible`, the default) give false.
    function showConfirmDialog(title, message, onResult, barrierDismissible) {
        if (!confirmDialog)
            confirmDialog = Qt.createComponent("qrc:/qt/qml/LanternWise/App/ConfirmDialog.qml")
        const dialog = confirmDialog.createObject(dialogParent, {
            title: title,
            message: message,
            barrierDismissible: barrierDismissible === undefined ? true : barrierDismissible
        })
        return openDialog(dialog, onResult)
    }

    // `onResult(hotkey)`: the stored text of the recorded hotkey for "OK"; null for
    // "Cancel", Escape and a tap outside. `initial` is the stored text to start from.
    function showHotkeyRecorder(title, initial, onResult) {
        if (!hotkeyRecorderDialog)
            hotkeyRecorderDialog = Qt.createComponent("qrc:/qt/qml/LanternWise/App/HotkeyRecorderDialog.qml")
        const dialog = hotkeyRecorderDialog.createObject(dialogParent, { title: title, initialHotkey: initial || "" })
        return openDialog(dialog, onResult)
    }
}
