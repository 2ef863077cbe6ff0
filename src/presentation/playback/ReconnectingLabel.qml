import QtQuick
import Velomar

// Under the spinner while a stalled stream is opened again.
Rectangle {
    objectName: "reconnectingLabel"
    width: label.implicitWidth + 28
    height: 32
    radius: 16
    color: AppTheme.scrim70

    Text {
        id: label
        anchors.centerIn: parent
        text: qsTranslate("AppStrings", "Reconnecting…")
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.bold: true
    }
}
