import QtQuick
import Velomar

// Wraps every screen: F11 toggles full screen, Escape leaves it. Screens that handle these keys
// themselves accept them first.
Item {
    id: controls

    default property alias content: holder.data
    // Asked before Escape leaves full screen: true when the screen closed something of its own
    // (a panel over the picture), which comes first. The root window overrides it.
    function closeInner(): bool {
        return false
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: DesktopWindow.toggleFullScreen()
    }
    Shortcut {
        sequence: "Escape"
        context: Qt.ApplicationShortcut
        enabled: DesktopWindow.fullScreen
        onActivated: {
            if (!controls.closeInner())
                DesktopWindow.leaveFullScreen()
        }
    }
}
