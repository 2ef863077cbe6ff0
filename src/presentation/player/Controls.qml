pragma ComponentBehavior: Bound
import QtQuick
import Velomar

// The player's controls layer: shades, the top row, the drag sliders and the label pill, the centre
// row, the bottom block (speed chips, progress bar, times, fit button) and the settings panel. It
// holds no state: it shows the controller's values and calls its actions.
Item {
    id: controls

    required property PlayerController controller
    // Scale of the play/pause button, driven by the screen's pulse animation.
    property real pulseScale: 1.0
    // What the settings panel blurs.
    property Item backdrop: null

    // Shades.
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 130
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.scrim85 }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 160
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: AppTheme.scrim92 }
        }
    }

    // Top row.
    Row {
        id: topRow
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12
        height: 36

        PlayerGlassButton {
            objectName: "backButton"
            icon: "arrow_back"
            onClicked: controls.controller.goBack()
        }
        Text {
            objectName: "playerTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: topRow.width - 4 * 36 - 5 * topRow.spacing - (speedBadge.visible ? speedBadge.width + topRow.spacing : 0)
            text: controls.controller.title
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
        Rectangle {
            id: speedBadge
            objectName: "speedBadge"
            anchors.verticalCenter: parent.verticalCenter
            visible: controls.controller.speed !== 1.0
            width: badgeText.implicitWidth + 14
            height: 22
            radius: 6
            color: AppTheme.primary
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: controls.controller.speedText
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
        }
        PlayerGlassButton {
            objectName: "lockButton"
            icon: "lock"
            onClicked: controls.controller.overlay.lock()
        }
        PlayerGlassButton {
            objectName: "settingsButton"
            icon: "settings"
            onClicked: controls.controller.tracks.toggle()
        }
        PlayerGlassButton {
            objectName: "fullScreenButton"
            icon: DesktopWindow.fullScreen ? "fullscreen_exit" : "fullscreen"
            onClicked: controls.controller.toggleFullScreen()
        }
    }

    // Drag sliders and the label pill.
    PlaybackLevelIndicator {
        objectName: "brightnessIndicator"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        visible: controls.controller.overlay.isDraggingBrightness
        icon: "brightness"
        value: controls.controller.overlay.brightness
    }
    PlaybackLevelIndicator {
        objectName: "volumeIndicator"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        visible: controls.controller.overlay.isDraggingVolume
        icon: "volume_up"
        value: controls.controller.overlay.volume
    }
    PlayerGlassPill {
        objectName: "overlayLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        y: controls.height / 5
        visible: controls.controller.overlay.overlayLabel !== ""
        text: controls.controller.overlay.overlayLabel
    }

    // Centre row.
    Row {
        anchors.centerIn: parent
        spacing: 28

        PlayerSeekButton {
            objectName: "previousButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: controls.controller.hasPrevious
            icon: "skip_previous"
            onClicked: controls.controller.previous()
        }
        PlayerSeekButton {
            objectName: "seekBackwardButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !controls.controller.isLive
            icon: "replay_10"
            onClicked: controls.controller.seekBackward()
        }
        MouseArea {
            objectName: "playPauseButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 88
            height: 88
            onClicked: controls.controller.togglePlayPause()
            PlayerGlassIconButton {
                anchors.centerIn: parent
                scale: controls.pulseScale
                icon: controls.controller.session.isPlaying ? "pause" : "play"
            }
        }
        PlayerSeekButton {
            objectName: "seekForwardButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !controls.controller.isLive
            icon: "forward_10"
            onClicked: controls.controller.seekForward()
        }
        PlayerSeekButton {
            objectName: "nextButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: controls.controller.hasNext
            icon: "skip_next"
            onClicked: controls.controller.next()
        }
    }

    // Bottom block.
    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 8

        Flickable {
            objectName: "speedChips"
            width: parent.width
            height: 30
            visible: !controls.controller.isLive
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chips
                spacing: 8
                Repeater {
                    model: controls.controller.speeds
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool chosen: modelData === controls.controller.speed
                        objectName: "speedChip_" + controls.controller.speedLabel(modelData)
                        width: chipText.implicitWidth + 22
                        height: 28
                        radius: 14
                        color: chosen ? AppTheme.primary : AppTheme.glass12
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: controls.controller.speedLabel(parent.modelData)
                            color: parent.chosen ? "white" : AppTheme.textMuted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.bold: parent.chosen
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: controls.controller.setSpeed(parent.modelData)
                        }
                    }
                }
            }
        }

        PlayerProgressBar {
            objectName: "progressBar"
            width: parent.width
            visible: !controls.controller.isLive
            value: controls.controller.progress
            seeking: controls.controller.isSeeking
            onDragStarted: (value) => controls.controller.progressDragStart(value)
            onDragChanged: (value) => controls.controller.progressDragChange(value)
            onDragEnded: controls.controller.progressDragEnd()
        }

        Item {
            width: parent.width
            height: 30
            // A live channel has no times: its badge instead.
            Rectangle {
                objectName: "liveBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: controls.controller.isLive
                width: liveText.implicitWidth + 16
                height: 22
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
            Row {
                anchors.verticalCenter: parent.verticalCenter
                visible: !controls.controller.isLive
                Text {
                    objectName: "positionText"
                    text: controls.controller.positionText
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    objectName: "durationText"
                    text: " / " + controls.controller.durationText
                    color: AppTheme.textFaint
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }
            PlayerGlassButton {
                objectName: "fitButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 30
                icon: controls.controller.overlay.fitIcon
                onClicked: controls.controller.overlay.cycleFit()
            }
        }
    }

    // The settings panel over a layer that closes it when tapped outside.
    MouseArea {
        anchors.fill: parent
        visible: controls.controller.tracks.isOpen
        onClicked: controls.controller.tracks.toggle()
    }
    SettingsPanel {
        objectName: "settingsPanel"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        visible: controls.controller.tracks.isOpen
        controller: controls.controller
        backdrop: controls.backdrop
    }
}
