import QtQuick
import Velomar

// An episode of the series detail: its number in a red square, the title, the duration and plot,
// a progress bar once it has been watched in part, and a play icon.
Item {
    id: row

    required property int episodeNum
    required property string title
    required property string duration
    required property string plot
    required property string url
    property real progress: 0
    property bool focused: false
    property bool showsDivider: true
    signal tapped()

    implicitHeight: 76

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 8
        color: hover.hovered || row.focused ? AppTheme.glass06 : "transparent"
        border.width: row.focused ? 2 : 0
        border.color: AppTheme.primary
    }

    Rectangle {
        id: number
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        width: 44
        height: 44
        radius: 8
        color: AppTheme.primary
        Text {
            anchors.centerIn: parent
            text: row.episodeNum
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
    }

    Column {
        anchors { left: number.right; leftMargin: 12; right: play.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 3
        Text {
            width: parent.width
            text: row.title
            color: "white"
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.bold: true
        }
        Text {
            width: parent.width
            visible: row.duration !== ""
            text: row.duration
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Text {
            width: parent.width
            visible: row.plot !== ""
            text: row.plot
            color: AppTheme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            objectName: "episodeProgress"
            visible: row.progress > 0
            width: parent.width
            height: 3
            radius: 1.5
            color: AppTheme.glass15
            Rectangle {
                width: parent.width * row.progress
                height: parent.height
                radius: 1.5
                color: AppTheme.primary
            }
        }
    }

    VelomarIcon {
        id: play
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        width: 28
        height: 28
        name: "play_circle"
        color: AppTheme.primary
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.divider
        visible: row.showsDivider
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.tapped() }
}
