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
    onCardWidthChanged: placeLater.restart()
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
        slideMove.to = page.slideContentX(target)
        slideAnimation.toSlide = target
        slideAnimation.direction = slides.effectiveLayoutDirection
        const maxY = Math.max(0, scroll.contentHeight - scroll.height)
        pageMove.to = maxY
        pageMove.enabled = scrollToEnd && Math.abs(scroll.contentY - maxY) >= 1
        slideAnimation.restart()
    }

    // The slides' position with slide `index` in the middle. Right to left the view lays
    // the slides out leftwards from 0, so that the first one stands at -cardWidth.
    function slideContentX(index) {
        const start = slides.effectiveLayoutDirection === Qt.RightToLeft ? -(index + 1) * page.cardWidth
                                                                         : index * page.cardWidth
        return start - slides.preferredHighlightBegin
    }

    // Puts the view on the current slide at once, after a change of its size, its slides
    // or the direction of writing.
    function placeSlides() {
        if (welcome.animating || slides.movedByUser || slides.width <= 0)
            return
        slides.currentIndex = welcome.currentIndex
        slides.contentX = page.slideContentX(welcome.currentIndex)
    }

    // Once the view has laid itself out after the change.
    Timer {
        id: placeLater
        interval: 0
        onTriggered: page.placeSlides()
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
                highlightMoveDuration: 0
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
                // The slide changes when the user drags the slides (until they come to rest)
                // or a slide change moves them. The view also picks a slide of its own while
                // it is laid out or turns its direction (right to left it starts from the
                // other end), and snaps to it: then it is put back on the page's slide.
                property bool movedByUser: false
                onDraggingChanged: if (dragging) movedByUser = true
                onMovementEnded: {
                    movedByUser = false
                    placeLater.restart()
                }
                onCurrentIndexChanged: {
                    if (movedByUser || (welcome.animating && effectiveLayoutDirection === slideAnimation.direction))
                        welcome.currentIndex = currentIndex
                    else
                        placeLater.restart()
                }
                onWidthChanged: placeLater.restart()
                onModelChanged: placeLater.restart()
                // A change under way was aimed for the other direction: it ends on its slide.
                onEffectiveLayoutDirectionChanged: {
                    if (welcome.animating) {
                        slideAnimation.stop()
                        welcome.currentIndex = slideAnimation.toSlide
                    }
                    placeLater.restart()
                }

                HoverHandler {
                    onHoveredChanged: welcome.pointerOverSlides = hovered
                }
            }
            SlideMarks {
                objectName: "slideMarks"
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
        // The slide it moves to, and the direction of the view it was aimed for.
        property int toSlide: 0
        property int direction: Qt.LeftToRight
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
        // The window may have changed its size meanwhile.
        onStopped: {
            welcome.endSlideChange()
            placeLater.restart()
        }
    }

    PageTopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        areaHeight: page.height
        onCloseClicked: page.close(undefined)

        LanguageDropdown {
            objectName: "languagePicker"
            // At the start edge of the bar, also right to left.
            anchors.left: parent.left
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
