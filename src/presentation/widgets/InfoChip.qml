import QtQuick
import Velomar

// A small chip of a detail screen: an icon and a short text on a translucent pill.
Rectangle {
    id: chip

    required property string icon
    required property string text

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 30
    radius: 15
    color: AppTheme.glass10
    border.width: 1
    border.color: AppTheme.glass15

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: chip.icon
            color: AppTheme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
}
