import QtQuick
import Velomar

// A small pill with an amber star and the rating with one decimal, on half-transparent black.
Rectangle {
    id: badge

    required property real rating

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 20
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.6)
    border.color: Qt.rgba(1, 0.76, 0.03, 0.7)
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3

        VelomarIcon {
            name: "star"
            color: "#FFC107"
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
