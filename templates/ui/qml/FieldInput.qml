// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Templates

// The one place that picks a field's control by its kind.
Loader {
    id: loader

    property var field: ({})
    property var controller: null
    property bool missing: false
    property bool preview: false
    property real windowWidth: 640

    function controlFor(kind) {
        switch (kind) {
        case "text":
        case "number":
        case "stepper":
            return textInput
        case "color":
            return colorInput
        default:
            return plainInput
        }
    }

    sourceComponent: controlFor(field.type)

    Component {
        id: textInput
        TextFieldInput {
            page: loader.controller
            fieldIndex: loader.field.index
            missing: loader.missing
            preview: loader.preview
            windowWidth: loader.windowWidth
            messageBottomMargin: loader.controller ? loader.controller.bottomMargin : 0
        }
    }
    Component {
        id: colorInput
        ColorFieldInput {
            page: loader.controller
            fieldIndex: loader.field.index
            missing: loader.missing
            preview: loader.preview
            windowWidth: loader.windowWidth
        }
    }
    Component {
        id: plainInput
        PlainFieldInput {
            field: loader.field
            missing: loader.missing
            preview: loader.preview
            text: loader.field.text || ""
            onEdited: value => { if (loader.controller && !loader.preview) loader.controller.setFieldText(loader.field.index, value) }
        }
    }
}
