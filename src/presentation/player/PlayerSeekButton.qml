import QtQuick
import Velomar

// Round translucent button 46 across with a 28 icon.
Rectangle {
    id: seekButton
    required property string icon
    signal clicked()
    width: 46
    height: 46
    radius: 23
    color: seekTap.pressed ? AppTheme.glass26 : AppTheme.glass12
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? AppTheme.primary : AppTheme.glass20
    // Tab reaches it; Enter presses it. The ring shows where the keyboard is.
    activeFocusOnTab: true
    Keys.onReturnPressed: seekButton.clicked()
    Keys.onEnterPressed: seekButton.clicked()

    VelomarIcon {
        color: "white"
        anchors.centerIn: parent
        width: 28
        height: 28
        name: seekButton.icon
    }
    MouseArea {
        id: seekTap
        anchors.fill: parent
        onClicked: seekButton.clicked()
    }
}
