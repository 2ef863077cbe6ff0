import QtQuick
import Velomar

// Small icon and the title in upper case, red, with spaced letters.
Row {
    id: sectionHeader
    required property string icon
    required property string title
    spacing: 8
    VelomarIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        name: sectionHeader.icon
        color: AppTheme.primary
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: sectionHeader.title.toUpperCase()
        color: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 1.5
    }
}
