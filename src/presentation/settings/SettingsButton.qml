import QtQuick
import Velomar

// One entry of the settings screen: a red icon over its label on a dark red to grey gradient.
// Keyboard focus shows as a white ring; Enter, Space or a tap emits activated(), an arrow key
// arrowPressed(key).
Rectangle {
    id: button

    required property string label
    required property string icon
    signal activated()
    signal arrowPressed(int key)

    radius: 12
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? "white" : AppTheme.primary30
    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0.0; color: Qt.tint(AppTheme.surface, hover.hovered ? AppTheme.secondary55 : AppTheme.secondary40) }
        GradientStop { position: 1.0; color: AppTheme.surface }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            button.activated()
            event.accepted = true
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                   || event.key === Qt.Key_Down) {
            button.arrowPressed(event.key)
            event.accepted = true
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: 8

        VelomarIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            name: button.icon
            color: AppTheme.primary
        }
        Text {
            objectName: "settingsLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: button.label
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.activated() }
}
