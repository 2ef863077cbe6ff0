import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The footer button of VelomarDialog: a pill, filled (dark red to red, with a ripple) or outlined.
// A tap emits clicked().
AbstractButton {
    id: button

    required property string label
    property bool outlined: false

    text: label
    leftPadding: 32
    rightPadding: 32
    topPadding: 12
    bottomPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.label
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: PillBackground {
        outlined: button.outlined
        down: button.down
        focused: button.visualFocus
        pressPoint: Qt.point(button.pressX, button.pressY)
    }
}
