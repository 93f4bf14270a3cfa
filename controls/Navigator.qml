// SPDX-License-Identifier: MIT
pragma Singleton
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// Page navigation of the single application view, and every popup of its window.
//   Navigator.pushPage(aboutPage, {}, Navigator.slideUpTransition, result => …)
//   Navigator.pushPage(Navigator.route("aboutPage"), …)   // a page of another module
//   Navigator.openPage(editor, { promptId: id })          // hides the toast first
//   Navigator.openDialog(sheet, result => …)              // any dialog, sheet or menu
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

    // Route name -> address of a page that another module's page opens ("sendPage",
    // "settingsList" …). The shell registers them at start-up: it alone knows every page
    // module, so a page opens another module's page by name and this module knows none.
    property var routes: ({})

    function registerRoutes(table) {
        routes = Object.assign({}, routes, table)
    }

    // The component of the page registered as `name`, compiled on first use; null (with a
    // warning) for a name nobody registered.
    function route(name) {
        const address = routes[name]
        if (address === undefined) {
            console.warn("Navigator: no page registered as " + name)
            return null
        }
        return Qt.createComponent(address)
    }

    // The address registered as `name`, for a Loader's source; "" for an unknown name.
    function routeUrl(name) {
        const address = routes[name]
        if (address === undefined) {
            console.warn("Navigator: no page registered as " + name)
            return ""
        }
        return address
    }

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
        if (!component)
            return null
        hideToolTip()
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

    // The window's tool tips are one shared popup: the tip of the control whose click or
    // key opens a page or a popup goes at once, or it stays up over what it opened until
    // the pointer leaves the control below.
    function hideToolTip() {
        const tip = dialogParent ? dialogParent.ToolTip.toolTip : null
        if (tip)
            tip.close()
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

    // The popups opened here that are still open, the newest last, each with where the keys
    // go back to: { popup, returnTo, reason }.
    property var openPopups: []

    // Every dialog, sheet and menu of the window opens here, so that the keys are always
    // where the user sees them. From the first frame of its opening animation they are
    // with its `defaultFocus` item (the popup itself when it names none): a key typed at
    // once is not lost. When it has closed they go back to the item that had them; when
    // that item has gone or no longer shows, to the popup below or the page on top. A popup
    // opened from another (a menu entry that asks a question) takes over where the keys go
    // back to when the other closes first. Then `onResult` runs with what the popup's
    // finished() reported, so that what it does (a field filled in, the next dialog, a page
    // closed) decides where the keys go next. `show` opens it where open() would not (a
    // menu at its button). The popups are made from components this file does not name:
    // read untyped.
    function openDialog(dialog, onResult, show) {
        if (!dialog)
            return null
        const window = dialogParent ? dialogParent.Window.window : null
        const returnTo = window ? window.activeFocusItem : null
        const entry = {
            popup: dialog,
            returnTo: returnTo,
            // A control the keyboard had reached gets its focus ring back with the keys.
            reason: returnTo && returnTo.focusReason !== undefined ? returnTo.focusReason : Qt.PopupFocusReason,
            page: stack ? stack.currentItem : null
        }
        hideToolTip()
        let answer = []
        const keepAnswer = function() { answer = Array.prototype.slice.call(arguments) }
        if (onResult && dialog.finished)
            dialog.finished.connect(keepAnswer)
        const onClosed = function() {
            if (dialog.closed)
                dialog.closed.disconnect(onClosed)
            if (onResult && dialog.finished)
                dialog.finished.disconnect(keepAnswer)
            nav.popupClosed(entry)
            if (onResult)
                onResult.apply(null, answer)
        }
        dialog.closed.connect(onClosed)
        openPopups = openPopups.filter(e => e.popup !== dialog).concat([entry])
        if (show)
            show()
        else
            dialog.open()
        const target = dialog.defaultFocus
        // As from the keyboard: the default control shows that it has the keys.
        if (target && target.visible && target.enabled)
            target.forceActiveFocus(Qt.TabFocusReason)
        else
            dialog.forceActiveFocus(Qt.PopupFocusReason)
        return dialog
    }

    // The file panels are windows of their own in front of this one, not popups of ours:
    // while one is open the window has lost the keys, and when it closes they come back to
    // the page below. The popup on top, still open, takes them again.
    property Connections windowKeysBack: Connections {
        target: nav.dialogParent ? nav.dialogParent.Window.window : null
        function onActiveChanged() {
            const window = nav.dialogParent ? nav.dialogParent.Window.window : null
            const top = nav.openPopups.length > 0 ? nav.openPopups[nav.openPopups.length - 1].popup : null
            if (window && window.active && top && top.visible && !top.activeFocus)
                top.forceActiveFocus(Qt.ActiveWindowFocusReason)
            nav.focusReturn.restart()
        }
        function onActiveFocusItemChanged() { nav.focusReturn.restart() }
    }

    // The keys go back to the page on top whenever they are left with nobody: a popup or
    // page that closes in a way this file did not see (a panel of another toolkit, a page
    // popped under a popup) hands them to the window, and keys (type-to-search among them)
    // would reach no page. Nobody: the window itself, its overlay, or the page stack or
    // an item that holds it.
    function focusLeftWithNobody() {
        const window = dialogParent ? dialogParent.Window.window : null
        if (!window || !window.active)
            return false
        const item = window.activeFocusItem
        if (!item || item === window.contentItem || item === dialogParent.Overlay.overlay)
            return true
        for (let holder = stack; holder; holder = holder.parent) {
            if (item === holder)
                return true
        }
        return false
    }
    function returnFocusToPage() {
        if (!stack || stack.busy || !focusLeftWithNobody() || !stack.currentItem)
            return
        stack.currentItem.forceActiveFocus()
    }
    // After the change has settled: a popup that closes passes the focus on in steps.
    property Timer focusReturn: Timer {
        interval: 0
        onTriggered: nav.returnFocusToPage()
    }
    property Connections stackSettled: Connections {
        target: nav.stack
        function onBusyChanged() { nav.focusReturn.restart() }
    }

    // Whether `item` still shows where the user can reach it with the keys.
    function reachable(item) {
        return !!item && item.visible && item.enabled && !!item.Window.window
    }

    function popupClosed(entry) {
        const index = openPopups.indexOf(entry)
        const newer = index >= 0 ? openPopups.slice(index + 1).filter(e => e.popup && e.popup.visible) : []
        openPopups = openPopups.filter(e => e !== entry && e.popup && e.popup.visible)
        // A popup opened from this one has the keys; they go back where this one's would.
        if (newer.length > 0) {
            for (const e of newer) {
                if (!reachable(e.returnTo)) {
                    e.returnTo = entry.returnTo
                    e.reason = entry.reason
                }
            }
            return
        }
        // A page moving in or out: the page stack gives the keys to the page on top.
        if (stack && (stack.busy || (entry.page && stack.currentItem !== entry.page)))
            return
        const older = openPopups.length > 0 ? openPopups[openPopups.length - 1].popup : null
        if (reachable(entry.returnTo))
            entry.returnTo.forceActiveFocus(entry.reason)
        else if (older)
            older.forceActiveFocus(Qt.PopupFocusReason)
        else if (stack && stack.currentItem)
            stack.currentItem.forceActiveFocus(Qt.PopupFocusReason)
    }

    // `onResult(confirmed)`: true only for "OK"; "Cancel", Escape and a tap outside
    // (when `barrierDismissible`, the default) give false.
    function showConfirmDialog(title, message, onResult, barrierDismissible) {
        if (!confirmDialog)
            confirmDialog = Qt.createComponent(Qt.resolvedUrl("ConfirmDialog.qml"))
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
            hotkeyRecorderDialog = route("hotkeyRecorderDialog")
        if (!hotkeyRecorderDialog)
            return null
        const dialog = hotkeyRecorderDialog.createObject(dialogParent, { title: title, initialHotkey: initial || "" })
        return openDialog(dialog, onResult)
    }
}
