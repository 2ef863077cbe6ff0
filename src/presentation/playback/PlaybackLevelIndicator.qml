import QtQuick
import Velomar

// Upright panel 44 × 180 shown while a drag sets a level: an icon, a bar at the value (display
// only) and the value in percent.
Rectangle {
    id: indicator

    required property string icon
    required property real value

    readonly property real clamped: Math.max(0, Math.min(1, value))

    width: 44
    height: 180
    radius: 22
    color: AppTheme.scrim70
    border.width: 1
    border.color: AppTheme.glass15

    VelomarIcon {
        id: indicatorIcon
        anchors { top: parent.top; topMargin: 10; horizontalCenter: parent.horizontalCenter }
        width: 22
        height: 22
        name: indicator.icon
        color: "white"
    }
    Rectangle {
        anchors {
            top: indicatorIcon.bottom; topMargin: 8
            bottom: valueText.top; bottomMargin: 8
            horizontalCenter: parent.horizontalCenter
        }
        width: 6
        radius: 3
        color: AppTheme.glass25
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.height * indicator.clamped
            radius: 3
            color: AppTheme.primary
        }
    }
    Text {
        id: valueText
        anchors { bottom: parent.bottom; bottomMargin: 10; horizontalCenter: parent.horizontalCenter }
        text: String(Math.round(indicator.value * 100))
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }
}
