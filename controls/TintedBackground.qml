// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls

// A nearly opaque piece of the page wash, for pinned bars over scrolling content.
GradientFill {
    opacity: 0.96
}
