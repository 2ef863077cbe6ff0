import QtQuick

// The application's screens, inside the desktop window's shortcuts.
DesktopWindowControls {
    Rectangle {
        anchors.fill: parent
        color: "#0A0A0A"
    }
}
