import QtQuick
import Velomar

// Covers the locked screen and catches every tap. The unlock button shows when the overlay opens
// and on every tap, and hides 2 seconds after the last; the timer dies with the overlay.
Item {
    id: overlay

    signal unlock()

    property bool buttonShown: true

    Timer {
        id: hideButton
        interval: 2000
        running: true
        onTriggered: overlay.buttonShown = false
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            overlay.buttonShown = true
            hideButton.restart()
        }
    }

    Rectangle {
        objectName: "unlockButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 24
        width: 52
        height: 52
        radius: 26
        visible: overlay.buttonShown
        color: Qt.rgba(0, 0, 0, 0.7)
        border.width: 1
        border.color: Qt.rgba(0.8, 0, 0, 0.6)
        VelomarIcon {
            anchors.centerIn: parent
            width: 26
            height: 26
            name: "lock"
            color: AppTheme.primary
        }
        MouseArea {
            anchors.fill: parent
            onClicked: overlay.unlock()
        }
    }
}
