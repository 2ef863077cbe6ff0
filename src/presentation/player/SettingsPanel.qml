pragma ComponentBehavior: Bound
import QtQuick
import Velomar

// The player's settings panel: the audio and subtitle tracks of the last tracks event. Taps on the
// panel stay on it; choosing a track asks the controller, which closes the panel.
Item {
    id: panel

    required property PlayerController controller
    property Item backdrop: null

    width: 280

    // Catches taps so that they do not reach the closing layer below.
    MouseArea {
        anchors.fill: parent
    }

    // Blurred black at 75 %, rounded on the left: the right corners are squared off by clipping a
    // wider rounded shape.
    Item {
        anchors.fill: parent
        clip: true
        PlayerFrost {
            width: parent.width + 16
            height: parent.height
            radius: 16
            source: panel.backdrop
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Item {
            width: parent.width
            height: 32
            VelomarIcon {
                color: "white"
                id: settingsIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                name: "settings"
            }
            Text {
                anchors.left: settingsIcon.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: qsTranslate("AppStrings", "Settings")
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            VelomarIcon {
                color: "white"
                objectName: "settingsClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                name: "close"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: panel.controller.tracks.toggle()
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.glass15
        }

        Flickable {
            width: parent.width
            height: parent.height - 57
            contentHeight: tracks.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: tracks
                width: parent.width
                spacing: 4

                PlayerSectionHeader {
                    objectName: "audioSection"
                    visible: panel.controller.tracks.audio.count > 0
                    icon: "audiotrack"
                    title: qsTranslate("AppStrings", "Audio Tracks")
                }
                Repeater {
                    model: panel.controller.tracks.audio
                    delegate: PlayerTrackTile {
                        required property int index
                        required property int trackId
                        objectName: "audioTrack_" + index
                        width: tracks.width
                        focused: panel.controller.tracks.cursor === index
                        onClicked: panel.controller.tracks.chooseAudio(trackId)
                    }
                }
                Item {
                    visible: panel.controller.tracks.audio.count > 0
                    width: 1
                    height: 12
                }
                PlayerSectionHeader {
                    objectName: "subtitleSection"
                    visible: panel.controller.tracks.subtitles.count > 0
                    icon: "subtitles"
                    title: qsTranslate("AppStrings", "Subtitles")
                }
                Repeater {
                    model: panel.controller.tracks.subtitles
                    delegate: PlayerTrackTile {
                        required property int index
                        required property int trackId
                        objectName: "subtitleTrack_" + index
                        width: tracks.width
                        focused: panel.controller.tracks.cursor === panel.controller.tracks.audio.count + index
                        onClicked: panel.controller.tracks.chooseSubtitle(trackId)
                    }
                }
                Text {
                    objectName: "noTracks"
                    visible: panel.controller.tracks.audio.count === 0 && panel.controller.tracks.subtitles.count === 0
                    text: qsTranslate("AppStrings", "No tracks available")
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
    }
}
