import QtQuick
import Velomar

// A small pill with an amber star and the rating with one decimal, on half-transparent black.
Rectangle {
    id: badge

    required property real rating

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 20
    radius: height / 2
    color: AppTheme.scrim60
    border.color: AppTheme.ratingBorder
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3

        VelomarIcon {
            name: "star"
            color: AppTheme.rating
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "ratingText"
            text: badge.rating.toFixed(1)
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
