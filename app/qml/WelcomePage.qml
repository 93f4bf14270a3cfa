// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Controls
import LanternWise.I18n

// The first-run page: the language picker, the introduction in slides and the button
// that walks through them and finishes. `onDone` runs the completion (it closes the page
// with true); the close button closes the page without a result.
AppPage {
    id: page
    objectName: "welcomePage"

    property var onDone: null

    readonly property var body: PageLayout.computeBodyInsets(width)
    readonly property real cardWidth: welcome.cardWidth(body.width)
    readonly property real slidesHeight: {
        let h = 0
        for (let i = 0; i < measures.count; ++i) {
            const m = measures.itemAt(i)
            if (m)
                h = Math.max(h, welcome.slideHeight(m.titleHeight, m.textHeight))
        }
        return h
    }

    function showSlide(target, scrollToEnd) {
        if (!welcome.beginSlideChange(target))
            return
        slideMove.to = target * page.cardWidth - slides.preferredHighlightBegin
        const maxY = Math.max(0, scroll.contentHeight - scroll.height)
        pageMove.to = maxY
        pageMove.enabled = scrollToEnd && Math.abs(scroll.contentY - maxY) >= 1
        slideAnimation.restart()
    }

    // "Get started": the sign-in sheet first when nobody is signed in (the controller
    // decides); then the completion, unless the sheet was dismissed.
    function finish() {
        if (welcome.beginFinish())
            welcome.finishWithSignIn(fab.reservedHeight)
    }

    function complete() {
        try {
            const done = page.onDone
            if (typeof done === "function")
                done()
            else
                page.close(true)
        } catch (e) {
            console.warn("Finishing the first run failed:", e)
        }
        welcome.endFinish()
    }

    WelcomeController {
        id: welcome
        onSignInStepDone: page.complete()
    }

    Component.onCompleted: Shell.loadAllLanguageNames()

    // Text heights of every slide at the card's text width, for the common card height.
    Repeater {
        id: measures
        model: welcome.slides
        Item {
            id: measure
            required property var modelData
            readonly property real titleHeight: titleText.implicitHeight
            readonly property real textHeight: bodyText.implicitHeight
            visible: false
            Text {
                id: titleText
                width: welcome.slideTextWidth(page.cardWidth)
                text: measure.modelData.title
                font.pixelSize: Theme.titleLarge.pixelSize
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                id: bodyText
                width: welcome.slideTextWidth(page.cardWidth)
                text: measure.modelData.body
                font: Theme.bodyMedium
                wrapMode: Text.Wrap
            }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + topBar.height + fab.reservedHeight)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            y: topBar.height
            width: scroll.width
            height: scroll.contentHeight - topBar.height - fab.reservedHeight
            spacing: 16

            Item { Layout.fillHeight: true }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: page.body.width - 32
                text: welcome.headline
                font.pixelSize: Theme.headlineSmall.pixelSize
                font.bold: true
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.fillHeight: true }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: page.body.width - 32
                text: welcome.subtitle
                font: Theme.bodyLarge
                color: Theme.onSurfaceMuted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.fillHeight: true }
            ListView {
                id: slides
                objectName: "welcomeSlides"
                Layout.fillWidth: true
                Layout.preferredHeight: page.slidesHeight
                orientation: ListView.Horizontal
                model: welcome.slides
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                preferredHighlightBegin: (width - page.cardWidth) / 2
                preferredHighlightEnd: (width + page.cardWidth) / 2
                highlightMoveDuration: 700
                boundsBehavior: Flickable.StopAtBounds
                interactive: !welcome.animating
                delegate: WelcomeSlideCard {
                    required property var modelData
                    width: page.cardWidth
                    height: slides.height
                    icon: modelData.icon
                    title: modelData.title
                    body: modelData.body
                }
                onCurrentIndexChanged: welcome.currentIndex = currentIndex

                HoverHandler {
                    onHoveredChanged: welcome.pointerOverSlides = hovered
                }
            }
            SlideMarks {
                Layout.alignment: Qt.AlignHCenter
                count: welcome.count
                current: welcome.currentIndex
            }
            Item { Layout.fillHeight: true }
        }
    }

    // Wheel steps over the slides (or anywhere while the page cannot scroll) move one slide.
    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => {
            const target = welcome.wheelTarget(-event.angleDelta.x, -event.angleDelta.y,
                                               scroll.contentHeight > scroll.height)
            if (target === WelcomeController.WheelIgnored) {
                event.accepted = false
                return
            }
            event.accepted = true
            if (target >= 0)
                page.showSlide(target, false)
        }
    }

    ParallelAnimation {
        id: slideAnimation
        NumberAnimation {
            id: slideMove
            target: slides
            property: "contentX"
            duration: 700
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        }
        NumberAnimation {
            id: pageMove
            property bool enabled: false
            target: enabled ? scroll : null
            property: "contentY"
            duration: 700
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        }
        onFinished: welcome.endSlideChange()
        onStopped: welcome.endSlideChange()
    }

    PageTopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        areaHeight: page.height
        onCloseClicked: page.close(undefined)

        LanguageDropdown {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(parent.width, 280)
            onChosen: tag => Shell.changeWelcomeLanguage(tag)
        }
    }

    GradientFab {
        id: fab
        objectName: "welcomeFab"
        backdropColor: Theme.surface
        text: welcome.buttonLabel
        busy: welcome.finishing
        onClicked: {
            if (welcome.onLastSlide)
                page.finish()
            else
                page.showSlide(welcome.currentIndex + 1, true)
        }
    }
}
