// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// The caption under an icon in a bar or on a tile, where the room is narrow and the words
// of some languages are long: wrapped between words onto at most two lines, and drawn
// smaller than its style (down to 7 pixels) where a word is still wider than the room.
// A word is never cut and never ends in an ellipsis.
Label {
    width: parent ? parent.width : implicitWidth
    font: Theme.labelSmall
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    maximumLineCount: 2
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: 7
    elide: Text.ElideNone
}
