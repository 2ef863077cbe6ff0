import QtQuick
import Velomar

// Shown when every address variant has failed: the translated message, "Go Back" and "Retry".
Item {
    id: overlay

    // The provider could not be reached, rather than refusing this stream.
    property bool unreachable: false

    signal back()
    signal retry()

    // Catches every tap.
    MouseArea {
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.errorBackdropTop }
            GradientStop { position: 0.5; color: AppTheme.errorBackdropMiddle }
            GradientStop { position: 1.0; color: AppTheme.errorBackdropBottom }
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 18

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84
            height: 84
            radius: 42
            color: AppTheme.primary12
            border.width: 2
            border.color: AppTheme.primary
            VelomarIcon {
                anchors.centerIn: parent
                width: 44
                height: 44
                name: "error_outline"
                color: AppTheme.primary
            }
        }
        Text {
            objectName: "errorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: overlay.unreachable ? qsTranslate("AppStrings", "Cannot Reach the Provider")
                                      : qsTranslate("AppStrings", "Stream Failed to Load")
            color: "white"
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
        }
        Text {
            objectName: "errorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: overlay.unreachable
                  ? qsTranslate("AppStrings", "The server did not answer. Check your internet connection, then try again.")
                  : qsTranslate("AppStrings", "This content is currently unavailable or the server link is broken.\nPlease try again later.")
            color: AppTheme.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            lineHeight: 1.2
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Item {
            width: 1
            height: 8
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            PlayerActionButton {
                objectName: "goBackButton"
                icon: "arrow_back"
                text: qsTranslate("AppStrings", "Go Back")
                onClicked: overlay.back()
            }
            PlayerActionButton {
                objectName: "retryButton"
                icon: "refresh"
                text: qsTranslate("AppStrings", "Retry")
                filled: true
                onClicked: overlay.retry()
            }
        }
    }
}
