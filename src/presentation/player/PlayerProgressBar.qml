import QtQuick
import Velomar

// Horizontal slider 0 to 1: red track on white, white thumb; thicker while seeking.
Item {
    id: progressBar
    required property real value
    required property bool seeking
    signal dragStarted(real value)
    signal dragChanged(real value)
    signal dragEnded()

    readonly property real clamped: Math.max(0, Math.min(1, value))
    readonly property real trackHeight: seeking ? 5 : 3
    readonly property real thumbRadius: seeking ? 8 : 5

    implicitHeight: 24

    function valueAt(x) { return Math.max(0, Math.min(1, x / width)) }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: progressBar.trackHeight
        radius: height / 2
        color: AppTheme.progressTrack
        Rectangle {
            width: parent.width * progressBar.clamped
            height: parent.height
            radius: height / 2
            color: AppTheme.primary
        }
    }
    Rectangle {
        x: progressBar.width * progressBar.clamped - width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: progressBar.thumbRadius * 2
        height: width
        radius: width / 2
        color: "white"
    }
    MouseArea {
        objectName: "progressArea"
        anchors.fill: parent
        anchors.topMargin: -8
        anchors.bottomMargin: -8
        preventStealing: true
        onPressed: (mouse) => progressBar.dragStarted(progressBar.valueAt(mouse.x))
        onPositionChanged: (mouse) => { if (pressed) progressBar.dragChanged(progressBar.valueAt(mouse.x)) }
        onReleased: progressBar.dragEnded()
        onCanceled: progressBar.dragEnded()
    }
}
