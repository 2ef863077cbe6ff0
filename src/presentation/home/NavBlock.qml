import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Velomar

// A large navigation tile of the home screen: an icon over a translucent red gradient, the label
// under it. Enter, Space or a click opens it; the focus shows as a white ring.
FocusScope {
    id: block

    required property string icon
    required property string label
    signal activated()

    implicitWidth: 80
    implicitHeight: 80 + caption.implicitHeight + 6
    activeFocusOnTab: true

    Keys.onReturnPressed: block.activated()
    Keys.onEnterPressed: block.activated()
    Keys.onSpacePressed: block.activated()

    Rectangle {
        id: tile
        width: 80
        height: 80
        radius: 16
        scale: block.activeFocus || hover.hovered ? 1.06 : 1.0
        Behavior on scale { NumberAnimation { duration: 150 } }
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.primary55 }
            GradientStop { position: 1.0; color: AppTheme.navBlockFoot }
        }
        border.width: block.activeFocus ? 2 : 1
        border.color: block.activeFocus ? "white" : AppTheme.glass15
        layer.enabled: true
        layer.effect: GE.DropShadow { radius: 12; samples: 17; color: AppTheme.primary35 }

        VelomarIcon {
            anchors.centerIn: parent
            width: 30
            height: 30
            name: block.icon
            color: "white"
        }
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: block.activated() }
    }
    Text {
        id: caption
        anchors { top: tile.bottom; topMargin: 6; horizontalCenter: tile.horizontalCenter }
        text: block.label
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
    }
}
