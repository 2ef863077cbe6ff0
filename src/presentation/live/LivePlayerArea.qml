import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velomar

// The live player's picture and its layers, bottom to top: video (or the "Select a channel"
// placeholder), brightness shade, input zones, level indicators, the overlay label, the buffering
// spinner, the error panel, the lock overlay and the fading controls. All state is the
// controller's; this only draws it and forwards input.
Rectangle {
    id: area

    required property LivePlayerController controller
    required property bool hasChannel
    required property string channelName
    required property var candidates   // the channel's addresses, for Retry and reload

    readonly property alias video: videoItem

    color: "black"
    clip: true

    VideoItem {
        id: videoItem
        objectName: "liveVideo"
        anchors.fill: parent
        engine: area.controller.session.engine
        fitMode: area.controller.overlay.fitMode
        visible: area.hasChannel && !area.controller.session.hasError
    }

    Column {
        anchors.centerIn: parent
        visible: !area.hasChannel
        spacing: 12
        VelomarIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            name: "play_circle"
            color: AppTheme.textSecondary
        }
        Text {
            objectName: "selectChannelText"
            text: qsTranslate("AppStrings", "Select a channel")
            color: AppTheme.textSecondary
            font: AppTheme.bodyLarge
        }
    }

    // Brightness is only this shade; the display itself is left alone.
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: opacity > 0
        opacity: area.controller.overlay.dimOpacity
    }

    Item {
        id: zones
        anchors.fill: parent
        visible: area.hasChannel && !area.controller.overlay.isLocked

        TapHandler {
            onTapped: {
                area.forceActiveFocus() // the keyboard follows the pointer to the picture
                area.controller.overlay.toggleControls()
            }
            onDoubleTapped: area.controller.toggleFullscreen()
        }
        PointerMoveHandler {
            onMoved: area.controller.overlay.resetHideTimer()
        }

        component DragZone: Item {
            id: zone
            required property PlaybackOverlay overlay
            required property bool isVolume
            // The full drag range.
            required property real dragHeight
            width: parent.width * 0.35
            height: parent.height
            x: isVolume ? parent.width - width : 0

            DragHandler {
                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        zone.overlay.onVerticalDragStart(zone.isVolume, centroid.scenePressPosition.y)
                    else
                        zone.overlay.onVerticalDragEnd()
                }
                onCentroidChanged: {
                    if (active)
                        zone.overlay.onVerticalDragUpdate(zone.isVolume, centroid.scenePosition.y, zone.dragHeight)
                }
            }
        }
        // Brightness on the left, volume on the right.
        DragZone {
            overlay: area.controller.overlay
            isVolume: false
            dragHeight: area.Window.height
        }
        DragZone {
            overlay: area.controller.overlay
            isVolume: true
            dragHeight: area.Window.height
        }
    }

    PlaybackLevelIndicator {
        objectName: "brightnessIndicator"
        visible: area.controller.overlay.isDraggingBrightness
        anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
        icon: "brightness"
        value: area.controller.overlay.brightness
    }
    PlaybackLevelIndicator {
        objectName: "volumeIndicator"
        visible: area.controller.overlay.isDraggingVolume
        anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
        icon: "volume_up"
        value: area.controller.overlay.volume
    }

    Rectangle {
        objectName: "overlayLabel"
        visible: area.controller.overlay.hasOverlayLabel
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 5
        width: overlayText.implicitWidth + 32
        height: overlayText.implicitHeight + 16
        radius: height / 2
        color: AppTheme.scrim85
        border.width: 1
        border.color: AppTheme.primary60
        Text {
            id: overlayText
            objectName: "overlayLabelText"
            anchors.centerIn: parent
            text: area.controller.overlay.overlayLabel
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
    }

    MutedBadge {
        anchors { right: parent.right; bottom: parent.bottom; margins: 12 }
        visible: area.hasChannel && area.controller.overlay.isMuted && !area.controller.session.hasError
    }

    BusyIndicator {
        id: busy
        anchors.centerIn: parent
        visible: (area.controller.session.isBuffering || area.controller.session.connection.isReconnecting)
                 && !area.controller.session.hasError
        running: visible
    }
    ReconnectingLabel {
        anchors.top: busy.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        visible: area.controller.session.connection.isReconnecting && !area.controller.session.hasError
    }

    Rectangle {
        objectName: "errorPanel"
        anchors.fill: parent
        visible: area.controller.session.hasError
        color: AppTheme.errorPanel

        Column {
            anchors.centerIn: parent
            spacing: 10
            VelomarIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                name: "error"
                color: AppTheme.primary
            }
            Text {
                objectName: "errorChannel"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, area.width - 32)
                visible: area.channelName !== ""
                text: area.channelName
                elide: Text.ElideRight
                color: AppTheme.textPrimary
                font: AppTheme.bodyLarge
            }
            Text {
                objectName: "errorTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: area.controller.session.connection.unreachable
                      ? qsTranslate("AppStrings", "Cannot Reach the Provider")
                      : area.controller.session.urls.length > 0
                      ? qsTranslate("AppStrings", "All formats failed (tried") + " " + area.controller.session.urls.length + ")"
                      : qsTranslate("AppStrings", "Stream unavailable")
                color: AppTheme.textPrimary
                font: AppTheme.titleSmall
            }
            Text {
                objectName: "errorFormats"
                anchors.horizontalCenter: parent.horizontalCenter
                text: area.controller.session.connection.unreachable
                      ? qsTranslate("AppStrings", "The server did not answer. Check your internet connection, then try again.")
                      : area.controller.session.formatsTried
                color: AppTheme.textSecondary
                font: AppTheme.bodyMedium
            }
            Text {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("AppStrings", "Retry")
                color: AppTheme.primary
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
                padding: 8
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: {
                        if (area.candidates.length > 0)
                            area.controller.playWithFallback(area.candidates)
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }

    Loader {
        id: lockLoader
        anchors.fill: parent
        active: area.hasChannel && !area.controller.session.hasError && area.controller.overlay.isLocked
        sourceComponent: PlaybackLockedOverlay {
            objectName: "lockOverlay"
        }
    }
    Connections {
        target: lockLoader.item
        ignoreUnknownSignals: true
        function onUnlockRequested() { area.controller.overlay.unlock() }
    }

    Item {
        id: controls
        objectName: "liveControls"
        anchors.fill: parent
        visible: opacity > 0 && area.hasChannel && !area.controller.session.hasError && !area.controller.session.isBuffering
                 && !area.controller.overlay.isLocked
        opacity: area.controller.overlay.showControls ? 1 : 0
        enabled: area.controller.overlay.showControls
        Behavior on opacity { NumberAnimation { duration: 300 } }

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 130
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.scrim75 }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 160
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: AppTheme.scrim75 }
            }
        }

        // A layout, not a Row: the name takes what is left, mirrored or not, with no width
        // that depends on its own position.
        RowLayout {
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 10

            RoundIconButton {
                visible: area.controller.isFullscreen
                icon: "arrow_back"
                onClicked: {
                    area.controller.exitFullscreen()
                    area.controller.overlay.resetHideTimer()
                }
            }
            Rectangle {
                implicitWidth: liveText.implicitWidth + 16
                implicitHeight: 22
                radius: 4
                color: AppTheme.primary
                Text {
                    id: liveText
                    anchors.centerIn: parent
                    text: qsTranslate("AppStrings", "LIVE")
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Rectangle {
                objectName: "formatBadge"
                visible: area.controller.session.formatLabel !== ""
                implicitWidth: formatText.implicitWidth + 16
                implicitHeight: 22
                radius: 4
                color: AppTheme.formatBadge
                border.width: 1
                border.color: AppTheme.glass20
                Text {
                    id: formatText
                    objectName: "formatBadgeText"
                    anchors.centerIn: parent
                    text: area.controller.session.formatLabel
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Text {
                Layout.fillWidth: true
                text: area.channelName
                elide: Text.ElideRight
                color: "white"
                font: AppTheme.titleSmall
            }
            RoundIconButton {
                id: lockButton
                objectName: "lockButton"
                icon: "lock_open"
                onClicked: area.controller.overlay.lock()
            }
        }

        RoundIconButton {
            objectName: "playPauseButton"
            anchors.centerIn: parent
            diameter: 64
            icon: area.controller.session.isPlaying ? "pause" : "play_arrow"
            onClicked: {
                area.controller.togglePlayPause()
                area.controller.overlay.resetHideTimer()
            }
        }

        Row {
            anchors { left: parent.left; bottom: parent.bottom; margins: 12 }
            spacing: 10
            RoundIconButton {
                objectName: "fullscreenButton"
                icon: area.controller.isFullscreen ? "fullscreen_exit" : "fullscreen"
                onClicked: {
                    area.controller.toggleFullscreen()
                    area.controller.overlay.resetHideTimer()
                }
            }
            RoundIconButton {
                objectName: "reloadButton"
                icon: "refresh"
                onClicked: area.controller.reload(area.candidates)
            }
            RoundIconButton {
                objectName: "fitButton"
                icon: area.controller.overlay.fitIcon
                onClicked: area.controller.overlay.cycleFit()
            }
        }
    }

    // The keyboard is here: the player's keys apply.
    Rectangle {
        objectName: "playerFocus"
        anchors.fill: parent
        visible: area.activeFocus && !area.controller.isFullscreen
        color: "transparent"
        radius: area.radius
        border.width: 2
        border.color: AppTheme.primary
    }

    // Enter retries after an error; otherwise it is the player's (play or pause).
    Keys.onReturnPressed: (event) => area.retryOrPass(event)
    Keys.onEnterPressed: (event) => area.retryOrPass(event)
    function retryOrPass(event) {
        if (area.controller.session.hasError && area.candidates.length > 0)
            area.controller.playWithFallback(area.candidates)
        else
            event.accepted = false
    }
}
