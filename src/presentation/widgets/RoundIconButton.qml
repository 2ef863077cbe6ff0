import QtQuick
import QtQuick.Controls.Basic
import Velomar

// A round, translucent button over a picture with one icon in the middle.
Rectangle {
    id: button

    required property string icon
    property int diameter: 36
    property color iconColor: "white"
    property string tip: "" // shown while the pointer rests on it
    signal clicked()

    width: diameter
    height: diameter
    radius: diameter / 2
    color: hover.hovered ? AppTheme.scrim70 : AppTheme.scrim45
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? AppTheme.primary : AppTheme.glass15
    // Tab reaches it; Enter presses it. The ring shows where the keyboard is.
    activeFocusOnTab: true
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    VelomarIcon {
        anchors.centerIn: parent
        width: button.diameter * 0.6
        height: width
        name: button.icon
        color: button.iconColor
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    ToolTip.visible: tip !== "" && hover.hovered
    ToolTip.text: tip
    // Takes the press for itself, so the picture's own tap (show/hide the controls) stays out.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.clicked()
    }
}
