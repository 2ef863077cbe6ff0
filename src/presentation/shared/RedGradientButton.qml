import QtQuick
import QtQuick.Controls.Basic
import Velomar

// A free-standing action button of a fixed size (the caller sets width and height): filled with
// the red gradient or outlined, its label centred. A tap emits clicked().
AbstractButton {
    id: button

    required property string label
    property bool outlined: false

    text: label
    implicitWidth: 120
    implicitHeight: 44
    leftPadding: outlined ? 24 : 0
    rightPadding: outlined ? 24 : 0
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.label
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: PillBackground {
        outlined: button.outlined
        down: button.down
        focused: button.visualFocus
        pressPoint: Qt.point(button.pressX, button.pressY)
    }
}
