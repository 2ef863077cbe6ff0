import QtQuick
import QtQuick.Controls.Basic

// The one window. C++ shows it (size, title, maximise) and then fills it: the application's
// screens once the stores are open, or the start-up error when they cannot be.
ApplicationWindow {
    id: window

    property string startupError: ""
    property url contentSource: ""

    visible: false
    color: "black"
    title: "Velomar TV"

    Loader {
        id: content
        anchors.fill: parent
        active: window.startupError === "" && window.contentSource != ""
        source: window.contentSource
        focus: true
    }

    StartupErrorScreen {
        anchors.fill: parent
        visible: window.startupError !== ""
        error: window.startupError
    }
}
