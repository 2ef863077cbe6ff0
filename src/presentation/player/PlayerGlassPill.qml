import QtQuick
import Velomar

// Rounded dark pill with a short bold red text.
Rectangle {
    id: glassPill
    required property string text
    width: pillText.implicitWidth + 32
    height: pillText.implicitHeight + 16
    radius: height / 2
    color: AppTheme.scrim72
    border.width: 1
    border.color: AppTheme.primary45

    Text {
        id: pillText
        anchors.centerIn: parent
        text: glassPill.text
        color: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.bold: true
    }
}
