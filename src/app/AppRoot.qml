import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The application's screens, inside the desktop window's shortcuts: a StackView that follows the
// route table, and the message bar above every screen.
DesktopWindowControls {
    id: root

    readonly property var currentScreen: stack.currentItem

    // A right-to-left reader starts from the right: in Arabic every screen is mirrored.
    LayoutMirroring.enabled: SettingsProvider.language === "ar"
    LayoutMirroring.childrenInherit: true
    function closeInner(): bool {
        // Untyped: screens differ, and only some have the method.
        const screen = root.currentScreen
        return !!screen && typeof screen.closeInner === "function" && screen.closeInner()
    }

    // A screen that must first undo a state of its own (full screen, a lock) defines handleBack(),
    // answering true when it consumed the back.
    function systemBack() {
        // Untyped: screens differ, and only some have the method.
        const screen = root.currentScreen
        if (screen && typeof screen.handleBack === "function" && screen.handleBack())
            return
        AppRouter.back()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.screenBackground
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: root.systemBack()
    }

    StackView {
        id: stack
        objectName: "routerStack"
        anchors.fill: parent
        focus: true
        // An Escape no screen took goes back, as Backspace does.
        Keys.onEscapePressed: root.systemBack()

        pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }
        popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }
        replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }

        Connections {
            target: AppRouter
            function onNavigationRequested(operation, screen, properties) {
                switch (operation) {
                case AppRouter.Go:
                    stack.replace(null, screen, properties)
                    break
                case AppRouter.Push:
                    stack.push(screen, properties)
                    break
                case AppRouter.Replace:
                    stack.replace(screen, properties)
                    break
                case AppRouter.Pop:
                    stack.pop()
                    break
                }
            }
        }

        Component.onCompleted: AppRouter.go(AppRouter.initialPath)
    }

    // The system back action (the back key, Alt+Left, the mouse's back button). Qt 6.4's linter
    // does not see the StandardKey enumeration of QtQuick.
    Shortcut {
        // Backspace too, as on a remote; a text field keeps its own Backspace (it overrides shortcuts).
        sequences: [StandardKey.Back, "Back", "Backspace"] // qmllint disable unqualified
        onActivated: root.systemBack()
    }

    // Across the bottom, or as a 250 px pill above it for a short confirmation.
    Rectangle {
        objectName: "messageBar"
        x: MessageBar.floating ? (parent.width - width) / 2 : 0
        y: parent.height - height - (MessageBar.floating ? 32 : 0)
        width: MessageBar.floating ? 250 : parent.width
        height: messageText.implicitHeight + 28
        radius: MessageBar.floating ? height / 2 : 0
        visible: MessageBar.shown
        color: MessageBar.background

        Text {
            id: messageText
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            horizontalAlignment: MessageBar.floating ? Text.AlignHCenter : Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            text: qsTranslate("AppStrings", MessageBar.text)
            color: "white"
            font: AppTheme.bodyLarge
            wrapMode: Text.Wrap
        }
    }
}
