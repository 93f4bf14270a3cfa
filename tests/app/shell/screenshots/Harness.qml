// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App
import LanternWise.Controls

// The root view with one page as its home, for screenshots of that page.
AppRoot {
    required property string pageName

    home: pageName === "about" ? aboutPage : welcomePage

    Component { id: aboutPage; AboutPage {} }
    Component { id: welcomePage; WelcomePage {} }
}
