import QtQuick
import Velomar

// One chip of the genre bar: red when selected, dark grey otherwise; fully rounded ends.
Rectangle {
    id: chip

    required property string label
    property bool isSelected: false
    signal tapped()

    implicitWidth: labelText.implicitWidth + 28
    implicitHeight: 32
    radius: height / 2
    color: isSelected ? AppTheme.primary : AppTheme.surface
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? "white" : (isSelected ? AppTheme.primary : AppTheme.divider)
    activeFocusOnTab: true
    Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    // The soft red shadow of the selected chip.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        color: AppTheme.primary25
        opacity: chip.isSelected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    Text {
        id: labelText
        anchors.centerIn: parent
        text: chip.label
        color: chip.isSelected ? "white" : AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.weight: chip.isSelected ? Font.DemiBold : Font.Normal
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            chip.tapped()
            event.accepted = true
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: chip.tapped() }
}
