import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Velomar

// The full-screen player of route "/player": one movie, episode or catch-up recording. The layers,
// bottom to top: picture, dimming, input zones, seek ripples, boost pill, buffering ring, error
// overlay, lock overlay, controls. Every rule lives in PlayerController; this file lays out and
// forwards input.
Rectangle {
    id: screen

    property var routeArgs: ({})

    color: "black"
    focus: true

    PlayerController {
        id: playerController
        routeArgs: screen.routeArgs
        onPulseRequested: pulse.restart()
        onFullScreenToggleRequested: DesktopWindow.toggleFullScreen()
    }

    property real pulseScale: 1.0
    SequentialAnimation {
        id: pulse
        NumberAnimation { target: screen; property: "pulseScale"; from: 1.0; to: 1.28; duration: 180; easing.type: Easing.OutCubic }
        NumberAnimation { target: screen; property: "pulseScale"; from: 1.28; to: 1.0; duration: 180; easing.type: Easing.OutCubic }
    }

    Component.onCompleted: {
        screen.forceActiveFocus()
        playerController.open()
    }
    Component.onDestruction: playerController.close()
    StackView.onActivated: screen.forceActiveFocus()

    // The window's system back (back key, Alt+Left, the mouse's back button) asks the screen first:
    // the lock and the back route decide.
    function handleBack() {
        playerController.systemBack()
        return true
    }

    // Asked by the window's Escape before it leaves full screen.
    function closeInner() {
        return playerController.closeInner()
    }

    Keys.onPressed: (event) => {
        event.accepted = playerController.handleKeyPress(event.key, event.isAutoRepeat)
    }
    Keys.onReleased: (event) => {
        event.accepted = playerController.handleKeyRelease(event.key, event.isAutoRepeat)
    }

    // 1. The picture.
    Item {
        id: picture
        anchors.fill: parent

        VideoItem {
            id: video
            objectName: "videoItem"
            anchors.fill: parent
            visible: !playerController.session.hasError
            engine: playerController.session.engine
            fitMode: playerController.overlay.fitMode
        }
    }

    // 2. Dimming, letting input through.
    Rectangle {
        objectName: "dimmingLayer"
        anchors.fill: parent
        color: "black"
        opacity: playerController.overlay.dimOpacity
    }

    // 3. Input zones: taps, double taps at the sides, long presses and vertical drags.
    Item {
        id: zones
        anchors.fill: parent
        visible: !playerController.overlay.isLocked && !playerController.session.hasError

        component Zone: Item {
            id: zone
            // -1: left (brightness, seek backward); 1: right (volume, seek forward); 0: middle.
            property int side: 0
            required property PlayerController controller
            // The full drag range.
            required property real dragHeight

            TapHandler {
                longPressThreshold: 0.5
                onSingleTapped: zone.controller.overlay.toggleControls()
                onDoubleTapped: {
                    if (zone.side < 0)
                        zone.controller.seekBackward()
                    else if (zone.side > 0)
                        zone.controller.seekForward()
                    else
                        zone.controller.overlay.toggleControls()
                }
                onLongPressed: zone.controller.startSpeedBoost()
                onPressedChanged: if (!pressed) zone.controller.endSpeedBoost()
                onCanceled: zone.controller.endSpeedBoost()
            }
            DragHandler {
                enabled: zone.side !== 0
                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        zone.controller.overlay.onVerticalDragStart(zone.side > 0, centroid.pressPosition.y)
                    else
                        zone.controller.overlay.onVerticalDragEnd()
                }
                onCentroidChanged: {
                    if (active)
                        zone.controller.overlay.onVerticalDragUpdate(zone.side > 0, centroid.position.y, zone.dragHeight)
                }
            }
        }

        PointerMoveHandler {
            onMoved: playerController.overlay.resetHideTimer()
        }
        Zone {
            objectName: "leftZone"
            controller: playerController
            dragHeight: screen.height
            side: -1
            x: 0
            width: parent.width * 0.35
            height: parent.height
        }
        Zone {
            objectName: "middleZone"
            controller: playerController
            dragHeight: screen.height
            side: 0
            x: parent.width * 0.35
            width: parent.width * 0.30
            height: parent.height
        }
        Zone {
            objectName: "rightZone"
            controller: playerController
            dragHeight: screen.height
            side: 1
            x: parent.width * 0.65
            width: parent.width * 0.35
            height: parent.height
        }
    }

    // 4. Seek ripples: a soft glow centred on the inner edge, the icon and the step.
    component Ripple: Item {
        id: ripple
        property bool forward: false

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: ripple.forward ? 0 : ripple.width
                    centerY: ripple.height / 2
                    centerRadius: ripple.height * 0.6
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0.0; color: AppTheme.glass22 }
                    GradientStop { position: 1.0; color: "transparent" }
                }
                startX: 0; startY: 0
                PathLine { x: ripple.width; y: 0 }
                PathLine { x: ripple.width; y: ripple.height }
                PathLine { x: 0; y: ripple.height }
                PathLine { x: 0; y: 0 }
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: 6
            VelomarIcon {
                color: "white"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 44
                height: 44
                name: ripple.forward ? "forward_10" : "replay_10"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: ripple.forward ? "+10s" : "\u221210s"
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
    Ripple {
        objectName: "backwardRipple"
        width: screen.width * 0.3
        height: screen.height
        anchors.left: parent.left
        visible: playerController.showBackwardRipple
    }
    Ripple {
        objectName: "forwardRipple"
        width: screen.width * 0.3
        height: screen.height
        anchors.right: parent.right
        forward: true
        visible: playerController.showForwardRipple
    }

    // 5. The speed-boost pill.
    Item {
        objectName: "boostPill"
        anchors.horizontalCenter: parent.horizontalCenter
        y: screen.height / 8
        width: boostRow.implicitWidth + 36
        height: 40
        visible: playerController.speedBoost

        PlayerFrost {
            anchors.fill: parent
            radius: 20
            source: picture
            tint: AppTheme.scrim60
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.width: 1
            border.color: AppTheme.primary70
        }
        Row {
            id: boostRow
            anchors.centerIn: parent
            spacing: 8
            VelomarIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: "fast_forward"
                color: AppTheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "2x Speed"
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
        }
    }

    MutedBadge {
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        visible: playerController.overlay.isMuted && !playerController.session.hasError
    }

    // 6. Buffering.
    PlayerBufferingRing {
        id: bufferingRing
        objectName: "bufferingRing"
        anchors.centerIn: parent
        visible: (playerController.session.isBuffering || playerController.session.connection.isReconnecting)
                 && !playerController.session.hasError
    }
    ReconnectingLabel {
        anchors.top: bufferingRing.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        visible: playerController.session.connection.isReconnecting && !playerController.session.hasError
    }

    // 7. Every variant failed.
    Loader {
        id: errorLoader
        anchors.fill: parent
        active: playerController.session.hasError
        sourceComponent: ErrorOverlay {
            objectName: "errorOverlay"
        }
    }
    Binding {
        target: errorLoader.item
        property: "unreachable"
        value: playerController.session.connection.unreachable
        when: errorLoader.item !== null
    }
    Connections {
        target: errorLoader.item
        ignoreUnknownSignals: true
        function onBack() { playerController.goBack() }
        function onRetry() { playerController.retry() }
    }

    // 8. Locked.
    Loader {
        id: lockLoader
        anchors.fill: parent
        active: playerController.overlay.isLocked && !playerController.session.hasError
        sourceComponent: PlaybackLockedOverlay {
            objectName: "lockedOverlay"
        }
    }
    Connections {
        target: lockLoader.item
        ignoreUnknownSignals: true
        function onUnlockRequested() { playerController.overlay.unlock() }
    }

    // 9. The controls, faded in and out.
    Controls {
        id: controls
        objectName: "playerControls"
        anchors.fill: parent
        controller: playerController
        pulseScale: screen.pulseScale
        backdrop: picture
        visible: !playerController.session.hasError && !playerController.overlay.isLocked && opacity > 0
        opacity: playerController.overlay.showControls ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }

    // 10. The next episode's announcement, over everything but the lock; Escape cancels it too.
    Rectangle {
        objectName: "nextEpisodeCountdown"
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 120 }
        visible: playerController.nextCountdown >= 0 && !playerController.overlay.isLocked
        width: countdownRow.implicitWidth + 32
        height: 52
        radius: 26
        color: AppTheme.scrim75
        border.width: 1
        border.color: AppTheme.primary

        Row {
            id: countdownRow
            anchors.centerIn: parent
            spacing: 16
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTranslate("AppStrings", "Next episode in %1 s").arg(playerController.nextCountdown)
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
            DialogButton {
                objectName: "nextEpisodeCancel"
                anchors.verticalCenter: parent.verticalCenter
                label: qsTranslate("AppStrings", "Cancel")
                outlined: true
                topPadding: 6
                bottomPadding: 6
                leftPadding: 16
                rightPadding: 16
                focusPolicy: Qt.NoFocus
                onClicked: playerController.cancelNextEpisode()
            }
        }
    }
}
