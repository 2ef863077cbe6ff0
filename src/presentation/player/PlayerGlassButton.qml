import QtQuick
import Velomar

// Round translucent button of a given size with its icon at half that size.
Rectangle {
    id: glassButton
    required property string icon
    property int size: 36
    signal clicked()

    width: size
    height: size
    radius: size / 2
    color: tap.pressed ? AppTheme.glass28 : AppTheme.glass14
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? AppTheme.primary : AppTheme.glass22
    // Tab reaches it; Enter presses it. The ring shows where the keyboard is.
    activeFocusOnTab: true
    Keys.onReturnPressed: glassButton.clicked()
    Keys.onEnterPressed: glassButton.clicked()

    VelomarIcon {
        color: "white"
        anchors.centerIn: parent
        width: glassButton.size / 2
        height: glassButton.size / 2
        name: glassButton.icon
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: glassButton.clicked()
    }
}
