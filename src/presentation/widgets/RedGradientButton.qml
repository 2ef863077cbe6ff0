import QtQuick
import QtQuick.Controls.Basic
import Velomar

// A free-standing action button of a fixed size (the caller sets width and height): filled with
// the red gradient or outlined, its label centred. A tap emits clicked().
AbstractButton {
    id: button

    required property string label
    property bool outlined: false
    property string iconName: "" // a VelomarIcon name shown before the label

    text: label
    implicitWidth: 120
    implicitHeight: 44
    leftPadding: outlined ? 24 : 0
    rightPadding: outlined ? 24 : 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.4 // a disabled action says so
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // A label cut short on a narrow screen shows whole under the pointer or the keyboard.
    ToolTip.visible: (hovered || activeFocus)
                     && labelMetrics.advanceWidth + (iconName !== "" ? 28 : 0) > availableWidth
    ToolTip.text: label
    ToolTip.delay: 500

    TextMetrics {
        id: labelMetrics
        text: button.label
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.bold: true
    }

    contentItem: Item {
        // No ids inside: the control creates its content item late.
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: 8

            VelomarIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== ""
                width: 20
                height: 20
                name: button.iconName !== "" ? button.iconName : "play"
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.availableWidth - (button.iconName !== "" ? 28 : 0))
                text: button.label
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    background: PillBackground {
        outlined: button.outlined
        down: button.down
        focused: button.activeFocus // a remote has no mouse: the focus always shows
        pressPoint: Qt.point(button.pressX, button.pressY)
    }
}
