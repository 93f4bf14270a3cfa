// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import LanternWise.App
import LanternWise.Controls
import LanternWise.Templates

// The root view with the send page of one prompt as its home.
AppRoot {
    id: harness
    required property string promptId
    required property var promptIds

    home: Component {
        PromptSendPage { promptId: harness.promptId; promptIds: harness.promptIds }
    }
}
