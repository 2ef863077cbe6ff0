import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Route "/login": the sign-in form over the decorative backdrop. It only forwards the form to
// LoginProvider and follows its state; on success it moves on to the home screen.
Item {
    id: screen

    function submit() {
        if (loginButton.enabled)
            LoginProvider.submit(serverField.text, userField.text, passwordField.text)
    }

    // Right after the frame that shows a successful sign-in.
    function leaveWhenSignedIn() {
        if (LoginProvider.succeeded)
            leaveLater.restart()
    }
    Timer {
        id: leaveLater
        interval: 0
        onTriggered: {
            if (LoginProvider.succeeded)
                AppRouter.go("/home")
        }
    }

    Component.onCompleted: {
        userField.forceActiveFocus()
        leaveWhenSignedIn()
    }
    StackView.onActivated: userField.forceActiveFocus()

    Connections {
        target: LoginProvider
        function onChanged() { screen.leaveWhenSignedIn() }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.screenBackground
    }

    LoginDecoration {
        anchors.fill: parent
    }

    Text {
        x: 24
        y: 20
        text: "VELOMAR TV"
        color: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: 28
        font.bold: true
        font.italic: true
        font.letterSpacing: 1
    }

    Rectangle {
        id: card
        objectName: "loginCard"
        anchors.centerIn: parent
        width: Math.min(500, Math.max(320, screen.width * 0.4))
        height: form.implicitHeight + 48
        radius: 12
        border.width: 1
        border.color: AppTheme.secondary30
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.secondary80 }
            GradientStop { position: 0.3; color: AppTheme.loginCard }
            GradientStop { position: 1.0; color: AppTheme.loginCard }
        }

        Column {
            id: form
            anchors { fill: parent; margins: 24 }
            spacing: 16

            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    text: qsTranslate("AppStrings", "Enter Your Playlist Details")
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: "VELOMAR TV"
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            LoginField {
                id: userField
                objectName: "usernameField"
                width: parent.width
                hint: qsTranslate("AppStrings", "Add your username")
                iconName: "person"
                onAccepted: screen.submit()
            }

            LoginField {
                id: passwordField
                objectName: "passwordField"
                property bool shown: false
                width: parent.width
                hint: qsTranslate("AppStrings", "Add your password")
                iconName: "lock"
                echoMode: shown ? TextInput.Normal : TextInput.Password
                onAccepted: screen.submit()
                trailing: AbstractButton {
                    objectName: "passwordEye"
                    width: 32
                    height: 32
                    focusPolicy: Qt.NoFocus
                    onClicked: passwordField.shown = !passwordField.shown
                    contentItem: VelomarIcon {
                        name: passwordField.shown ? "visibility" : "visibility_off"
                        color: AppTheme.inputIcon
                    }
                    background: null
                }
            }

            LoginField {
                id: serverField
                objectName: "serverField"
                width: parent.width
                hint: qsTranslate("AppStrings", "Server URL (Optional)")
                iconName: "link"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onAccepted: screen.submit()
            }

            Button {
                id: loginButton
                objectName: "loginButton"
                width: parent.width
                height: 50
                enabled: !LoginProvider.loading
                onClicked: screen.submit()
                Keys.onReturnPressed: screen.submit()
                Keys.onEnterPressed: screen.submit()

                contentItem: Item {
                    Text {
                        anchors.centerIn: parent
                        visible: !LoginProvider.loading
                        text: qsTranslate("AppStrings", "Login")
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                    }
                    BusyIndicator {
                        objectName: "loginSpinner"
                        anchors.centerIn: parent
                        visible: LoginProvider.loading
                        running: visible
                        width: 24
                        height: 24
                        palette.dark: "white"
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: AppTheme.loginButton
                    border.width: loginButton.visualFocus ? 2 : 0
                    border.color: AppTheme.primary
                }
            }
        }
    }

    Text {
        objectName: "loginError"
        anchors { top: card.bottom; topMargin: 16; horizontalCenter: parent.horizontalCenter }
        width: card.width
        visible: LoginProvider.hasErrorMessage
        // A message about a server names it: its %1.
        text: LoginProvider.errorSubject !== ""
              ? qsTranslate("AppStrings", LoginProvider.errorMessage).arg(LoginProvider.errorSubject)
              : qsTranslate("AppStrings", LoginProvider.errorMessage)
        color: AppTheme.error
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
