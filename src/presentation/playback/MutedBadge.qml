import QtQuick
import Velomar

// Stays over the picture while the sound is off, so a silent player never looks broken.
Rectangle {
    objectName: "mutedBadge"
    width: 36
    height: 36
    radius: 18
    color: AppTheme.scrim70
    VelomarIcon {
        anchors.centerIn: parent
        width: 22
        height: 22
        name: "volume_off"
        color: "white"
    }
}
