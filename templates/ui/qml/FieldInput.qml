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
    // -1 while the loader is still waiting for its field.
    readonly property int fieldIndex: field.index !== undefined ? field.index : -1

    function controlFor(type) {
        switch (type) {
        case "text":
        case "number":
        case "stepper":
            return textInput
        case "dropdown":
            return dropdownInput
        case "select":
            return selectInput
        case "radio":
            return radioInput
        case "cycler":
            return cyclerInput
        case "multiselect":
            return multiSelectInput
        case "slider":
            return sliderInput
        case "checkbox":
        case "switchbox":
        case "toggle":
            return booleanInput
        case "date":
        case "time":
        case "datetime":
            return dateTimeInput
        case "color":
            return colorInput
        default:
            return textInput
        }
    }

    sourceComponent: controlFor(field.type)

    // Every control takes the same inputs, set as it is made so that it binds to its field
    // at once.
    Component {
        id: textInput
        TextFieldInput {
            page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth
            messageBottomMargin: loader.controller ? loader.controller.bottomMargin : 0
        }
    }
    Component { id: dropdownInput; DropdownFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: selectInput; SelectFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: radioInput; RadioFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: cyclerInput; CyclerFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: multiSelectInput; MultiSelectFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: sliderInput; SliderFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: booleanInput; BooleanFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: dateTimeInput; DateTimeFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
    Component { id: colorInput; ColorFieldInput { page: loader.controller; fieldIndex: loader.fieldIndex; missing: loader.missing; preview: loader.preview; windowWidth: loader.windowWidth } }
}
