import QtQuick
import Velomar

// A small translucent tile with an icon beside the navigation blocks (refresh, settings).
Rectangle {
    id: button

    required property string icon
    signal activated()

    width: 46
    height: 36
    radius: 8
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.4
    color: hover.hovered || activeFocus ? AppTheme.glass18 : AppTheme.glass08
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? "white" : AppTheme.glass15

    Keys.onReturnPressed: if (enabled) button.activated()
    Keys.onEnterPressed: if (enabled) button.activated()
    Keys.onSpacePressed: if (enabled) button.activated()

    VelomarIcon {
        anchors.centerIn: parent
        width: 20
        height: 20
        name: button.icon
        color: "white"
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.activated() }
}
