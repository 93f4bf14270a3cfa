// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Templates

// The one place that picks a field's control by its kind. Every kind shows the plain text
// input for now; a kind's own control replaces its entry in controlFor().
Loader {
    id: loader

    property var field: ({})
    property var controller: null
    property bool missing: false
    property bool preview: false

    function controlFor(kind) {
        switch (kind) {
        default:
            return plainInput
        }
    }

    sourceComponent: controlFor(field.kind)

    Component {
        id: plainInput
        PlainFieldInput {
            field: loader.field
            missing: loader.missing
            preview: loader.preview
            text: loader.field.text
            onEdited: value => { if (loader.controller && !loader.preview) loader.controller.setFieldText(loader.field.index, value) }
        }
    }
}
