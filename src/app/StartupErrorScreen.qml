import QtQuick

// Shown instead of the application when a store cannot be opened. No controls: the user can
// only close the window.
Rectangle {
    required property string error

    color: "black"

    Text {
        objectName: "startupErrorText"
        anchors.fill: parent
        anchors.margins: 32
        text: qsTranslate("AppStrings", "Failed to initialize app data.\nError: %1").arg(parent.error)
        color: "white"
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
