// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Templates

// The one place that picks a field's control by its kind.
// The control is made while it is near the visible part of the page, or has the keys;
// elsewhere an empty stand-in of the control's last size keeps its place (a page of a
// thousand fields makes the few a reader sees). The value lives in the field, so a control
// made again shows it. The stand-in is a Tab stop: the keys reaching it make the control
// at once and pass on to it, so Tab goes through every field in order.
Loader {
    id: loader

    property var field: ({})
    property var controller: null
    property bool missing: false
    property bool preview: false
    property real windowWidth: 640
    // -1 while the loader is still waiting for its field.
    readonly property int fieldIndex: field.index !== undefined ? field.index : -1

    readonly property alias proximity: proximity
    // The size of the control, or the stand-in's: the control's last, or a guess before
    // it was ever made.
    property real standInWidth: field.block ? windowWidth : 160
    property real standInHeight: field.block ? 60 : 44
    readonly property real controlWidth: item ? item.implicitWidth : standInWidth
    readonly property real controlHeight: item ? item.implicitHeight : standInHeight
    onControlWidthChanged: if (item) standInWidth = controlWidth
    onControlHeightChanged: if (item) standInHeight = controlHeight

    // The keys came to the stand-in: the control is made now, not in the background.
    property bool held: false

    ViewportProximity { id: proximity; target: loader }

    active: proximity.near || held || activeFocus
    // Only what shows is made before the frame; the rest near it in the frames' spare time.
    asynchronous: !proximity.inView && !held
    activeFocusOnTab: true
    onActiveFocusChanged: {
        if (!activeFocus) {
            held = false
            return
        }
        if (Window.activeFocusItem !== loader)
            return
        held = true
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason)
        // A made control is its own Tab stop; the item that had the keys cannot stop being one.
        activeFocusOnTab = item === null
    }
    onItemChanged: if (Window.activeFocusItem !== loader) activeFocusOnTab = item === null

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
