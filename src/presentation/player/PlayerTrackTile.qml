import QtQuick
import Velomar

// A circle icon and a track's label.
Rectangle {
    id: trackTile
    required property string label
    required property bool selected
    property bool focused: false // the keyboard's place in the panel
    signal clicked()
    height: 44
    radius: 8
    color: tileTap.pressed ? AppTheme.primary25 : (tileTap.containsMouse ? AppTheme.glass08 : "transparent")
    border.width: focused ? 2 : 0
    border.color: AppTheme.primary

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: trackTile.selected ? "check" : "circle"
            color: trackTile.selected ? AppTheme.primary : AppTheme.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: trackTile.width - 54
            text: qsTranslate("AppStrings", trackTile.label) // "Arabic" and "English" have their own
            color: "white"
            font.bold: trackTile.selected
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }
    MouseArea {
        id: tileTap
        anchors.fill: parent
        hoverEnabled: true
        onClicked: trackTile.clicked()
    }
}
