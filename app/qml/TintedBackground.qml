// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App

// A nearly opaque piece of the page wash, for pinned bars over scrolling content.
GradientFill {
    opacity: 0.96
}
