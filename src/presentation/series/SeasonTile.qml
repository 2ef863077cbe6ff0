import QtQuick
import Velomar

// A season of the series detail: film icon, "Season N", and the number of its episodes.
Rectangle {
    id: tile

    required property string seasonKey
    required property int episodeCount
    property bool selected: false
    property bool focused: false
    signal tapped()

    implicitHeight: 44
    radius: 8
    color: selected ? AppTheme.primary15 : (hover.hovered ? AppTheme.glass05 : "transparent")
    border.width: selected || focused ? (focused ? 2 : 1) : 0
    border.color: focused ? "white" : AppTheme.primary

    Row {
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 8
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: "movie"
            color: tile.selected ? AppTheme.primary : AppTheme.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("AppStrings", "Season") + " " + tile.seasonKey
            color: tile.selected ? AppTheme.primary : "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.bold: tile.selected
        }
    }
    Text {
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        text: tile.episodeCount + " ep"
        color: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: tile.tapped() }
}
