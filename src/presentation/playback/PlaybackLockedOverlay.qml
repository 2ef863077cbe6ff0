import QtQuick
import Velomar

// Covers a locked player and swallows every press, wheel and hover. The unlock button shows at
// first and after each press, and hides again 2 seconds later; the timer dies with the overlay.
MouseArea {
    id: overlay

    signal unlockRequested()

    property bool buttonShown: true

    function showButton() {
        buttonShown = true
        hideTimer.restart()
    }

    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    preventStealing: true
    onPressed: showButton()
    onWheel: (wheel) => wheel.accepted = true
    Component.onCompleted: showButton()

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: overlay.buttonShown = false
    }

    RoundIconButton {
        id: unlockButton
        objectName: "unlockButton"
        anchors { top: parent.top; right: parent.right; margins: 16 }
        diameter: 48
        icon: "lock"
        iconColor: AppTheme.primary
        opacity: overlay.buttonShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onClicked: overlay.unlockRequested()
    }
    // The hint says what the next tap does, so a locked screen never looks stuck.
    Rectangle {
        anchors { top: unlockButton.bottom; topMargin: 8; right: unlockButton.right }
        width: hint.implicitWidth + 24
        height: hint.implicitHeight + 12
        radius: height / 2
        color: AppTheme.scrim75
        opacity: unlockButton.opacity
        visible: opacity > 0
        Text {
            id: hint
            objectName: "unlockHint"
            anchors.centerIn: parent
            text: qsTranslate("AppStrings", "Tap to unlock")
            color: "white"
            font: AppTheme.bodyMedium
        }
    }
}
