import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The trailer player of route "/trailer": the video fitted on black with simple controls (play or
// pause, the position, full screen), a red ring while it loads, the close button, or the error
// with "Go Back". Space pauses, Left and Right seek 10 s, F toggles full screen, Escape closes.
Rectangle {
    id: screen

    property var routeArgs: ({})

    color: "black"
    focus: true

    TrailerController {
        id: trailer
        routeArgs: screen.routeArgs
    }

    Component.onCompleted: {
        screen.forceActiveFocus()
        trailer.open()
    }
    Component.onDestruction: trailer.close()
    StackView.onActivated: screen.forceActiveFocus()

    function leave() {
        trailer.close()
        AppRouter.back()
    }

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Escape:
            screen.leave()
            break
        case Qt.Key_Space:
        case Qt.Key_K:
            trailer.togglePause()
            break
        case Qt.Key_Left:
            trailer.seekBy(-10)
            break
        case Qt.Key_Right:
            trailer.seekBy(10)
            break
        case Qt.Key_F:
            DesktopWindow.toggleFullScreen()
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (trailer.errorText !== "")
                screen.leave()
            else
                trailer.togglePause()
            break
        default:
            return
        }
        event.accepted = true
    }

    VideoItem {
        objectName: "trailerVideo"
        anchors.fill: parent
        visible: trailer.errorText === ""
        engine: trailer.engine
        fitMode: MediaPlayerEngine.Contain
    }

    PlayerBufferingRing {
        objectName: "trailerLoading"
        anchors.centerIn: parent
        visible: trailer.isLoading && trailer.errorText === ""
    }

    // Controls along the bottom, shown while the pointer moves or the video is paused.
    Rectangle {
        id: controls
        objectName: "trailerControls"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
        visible: trailer.errorText === "" && !trailer.isLoading
        opacity: hover.hovered || !trailer.isPlaying ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppTheme.scrim80 }
        }

        RoundIconButton {
            id: playButton
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            icon: trailer.isPlaying ? "pause" : "play_arrow"
            onClicked: trailer.togglePause()
        }

        Rectangle {
            id: track
            anchors { left: playButton.right; leftMargin: 16; right: fullButton.left; rightMargin: 16;
                      verticalCenter: parent.verticalCenter }
            height: 4
            radius: 2
            color: AppTheme.glass25

            Rectangle {
                width: trailer.duration > 0 ? parent.width * Math.min(1, trailer.position / trailer.duration) : 0
                height: parent.height
                radius: 2
                color: AppTheme.primary
            }
            TapHandler {
                onTapped: (point) => trailer.seekTo(point.position.x / track.width)
            }
        }

        RoundIconButton {
            id: fullButton
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            icon: DesktopWindow.fullScreen ? "fullscreen_exit" : "fullscreen"
            onClicked: DesktopWindow.toggleFullScreen()
        }
    }

    HoverHandler { id: hover }

    RoundIconButton {
        objectName: "trailerClose"
        anchors { left: parent.left; top: parent.top; margins: 16 }
        diameter: 44
        icon: "close"
        onClicked: screen.leave()
    }

    Column {
        objectName: "trailerError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 16
        visible: trailer.errorText !== ""

        VelomarIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            color: AppTheme.error
            width: 56
            height: 56
        }
        Text {
            objectName: "trailerErrorText"
            width: parent.width
            text: qsTranslate("AppStrings", trailer.errorText)
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        RedGradientButton {
            objectName: "trailerGoBack"
            anchors.horizontalCenter: parent.horizontalCenter
            label: qsTranslate("AppStrings", "Go Back")
            width: 140
            height: 44
            onClicked: screen.leave()
        }
    }
}
