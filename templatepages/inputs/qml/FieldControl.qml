// SPDX-License-Identifier: MIT
import QtQuick

// The root of every field control. The field's place in the body (FieldInput) makes the
// control and sets its inputs, before its bindings first run and again when they change.
FocusScope {
    property var page: null
    property int fieldIndex: -1
    property bool preview: false
    property real windowWidth: 640
    // Marked after an attempt to send without a required value; only a made control asks.
    readonly property bool missing: page ? page.missingFields.indexOf(fieldIndex) >= 0 : false
}
