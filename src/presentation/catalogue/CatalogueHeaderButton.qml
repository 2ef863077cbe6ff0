import QtQuick
import Velomar

// An icon button of a browsing screen's header; takes keyboard focus (Enter or Space presses it)
// and shows it with a red ring.
Rectangle {
    id: button

    required property string icon
    property color iconColor: "white"
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40
    radius: 20
    activeFocusOnTab: true
    color: hover.hovered || activeFocus ? AppTheme.glass08 : "transparent"
    border.width: activeFocus ? 2 : 0
    border.color: AppTheme.primary

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            button.clicked()
            event.accepted = true
        }
    }

    VelomarIcon {
        anchors.centerIn: parent
        width: 24
        height: 24
        name: button.icon
        color: button.iconColor
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.clicked() }
}
