// SPDX-License-Identifier: MIT
pragma Singleton
import QtQml
import LanternWise.I18n

// Texts of the current language for bindings: each function reads `revision`, so a
// binding that calls it is evaluated again when the language changes.
//   text: Tr.text("commonCancel")
//   text: Tr.plural("trashDaysLeft", days)
//   text: Tr.format("librarySearchIn", { category: name })
QtObject {
    readonly property int revision: TranslationBackend.revision
    readonly property string localeTag: TranslationBackend.localeTag
    readonly property bool leftToRight: TranslationBackend.leftToRight

    function text(key) {
        return revision, TranslationBackend.text(key)
    }
    function format(key, args) {
        return revision, TranslationBackend.format(key, args)
    }
    function plural(key, count, args) {
        return revision, TranslationBackend.plural(key, count, args === undefined ? {} : args)
    }
    function languageDisplayName(tag) {
        return revision, TranslationBackend.languageDisplayName(tag)
    }
}
