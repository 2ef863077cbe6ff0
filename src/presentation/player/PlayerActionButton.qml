import QtQuick
import Velomar

// An icon and a text, outlined (transparent, light border) or filled red.
Rectangle {
    id: actionButton
    required property string icon
    required property string text
    property bool filled: false
    signal clicked()
    width: actionRow.implicitWidth + 40
    height: 46
    radius: 23
    color: filled ? (actionTap.pressed ? AppTheme.secondary : AppTheme.primary)
                  : (actionTap.pressed ? AppTheme.glass12 : "transparent")
    border.width: filled ? 0 : 1.5
    border.color: AppTheme.glass45

    Row {
        id: actionRow
        anchors.centerIn: parent
        spacing: 8
        VelomarIcon {
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: actionButton.icon
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: actionButton.text
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
    }
    MouseArea {
        id: actionTap
        anchors.fill: parent
        onClicked: actionButton.clicked()
    }
}
