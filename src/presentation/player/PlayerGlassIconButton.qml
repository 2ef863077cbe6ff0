import QtQuick
import Velomar

// Round translucent button 64 across with a 38 icon; the caller's tap area surrounds it.
Rectangle {
    id: glassIconButton
    required property string icon
    width: 64
    height: 64
    radius: 32
    color: AppTheme.glass16
    border.width: 1
    border.color: AppTheme.glass25

    VelomarIcon {
        color: "white"
        anchors.centerIn: parent
        width: 38
        height: 38
        name: glassIconButton.icon
    }
}
