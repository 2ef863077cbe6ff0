import QtQuick
import Velomar

// A small translucent pill holding one genre.
Rectangle {
    id: badge

    required property string text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 22
    radius: 11
    color: AppTheme.glass12
    border.width: 1
    border.color: AppTheme.glass20

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
    }
}
