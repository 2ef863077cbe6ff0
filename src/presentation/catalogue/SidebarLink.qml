import QtQuick
import Velomar

// "Back" or "Search" under the side list's icon: an icon and a word; Enter or Space presses it.
Rectangle {
    id: link

    required property string icon
    required property string label
    signal clicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 36
    radius: 18
    activeFocusOnTab: true
    color: hover.hovered || activeFocus ? AppTheme.glass08 : "transparent"
    border.width: activeFocus ? 2 : 0
    border.color: AppTheme.primary

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            link.clicked()
            event.accepted = true
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: link.icon
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: link.label
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: link.clicked() }
}
