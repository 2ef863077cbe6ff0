import QtQuick
import QtQuick.Controls.Basic
import Velomar

// A filled text field of the login form with its leading icon; an optional trailing item (the
// password's eye button) sits inside its right edge.
TextField {
    id: field

    required property string hint
    required property string iconName
    property alias trailing: trailingSlot.data

    placeholderText: hint
    placeholderTextColor: AppTheme.inputHint
    // Readable on whatever fill the theme gives the fields.
    color: AppTheme.inputFill.hslLightness > 0.5 ? AppTheme.background : "white"
    selectionColor: AppTheme.primary
    selectedTextColor: "white"
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    leftPadding: AppTheme.inputPaddingH + 32
    rightPadding: AppTheme.inputPaddingH + trailingSlot.width
    topPadding: AppTheme.inputPaddingV
    bottomPadding: AppTheme.inputPaddingV
    verticalAlignment: TextInput.AlignVCenter
    activeFocusOnTab: true

    background: Rectangle {
        radius: AppTheme.inputRadius
        color: AppTheme.inputFill
        border.width: field.activeFocus ? 2 : 0
        border.color: AppTheme.primary
    }

    VelomarIcon {
        name: field.iconName
        color: AppTheme.inputIcon
        width: 20
        height: 20
        anchors { left: parent.left; leftMargin: AppTheme.inputPaddingH - 2; verticalCenter: parent.verticalCenter }
    }

    Item {
        id: trailingSlot
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
