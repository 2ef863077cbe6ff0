pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Route "/account": the account as the server reported it at sign-in, with "Back" and "Logout".
// No password is shown. The rules are AccountProvider's.
//
// Keyboard: Left and Right move between the two buttons, Enter presses, Escape goes back.
Rectangle {
    id: screen

    color: AppTheme.screenBackground
    focus: true

    Component.onCompleted: backButton.forceActiveFocus()
    StackView.onActivated: backButton.forceActiveFocus()
    Keys.onEscapePressed: AppRouter.closeOr("/home")

    Connections {
        target: AccountProvider
        function onLoggedOut() {
            if (screen.StackView.status === StackView.Active)
                AppRouter.go("/login")
        }
    }

    AccountBokehPainter { anchors.fill: parent }

    Rectangle {
        id: card
        objectName: "accountCard"
        anchors.centerIn: parent
        width: Math.min(screen.width * 0.7, 600)
        height: cardColumn.height
        radius: 12
        color: AppTheme.accountCard
        border.width: 1
        border.color: AppTheme.divider
        clip: true

        Column {
            id: cardColumn
            width: parent.width

            Rectangle {
                width: parent.width
                height: 52
                radius: 12
                gradient: headerFill
                // Squares the header's lower corners.
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 12
                    gradient: headerFill
                }
                Gradient {
                    id: headerFill
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: AppTheme.secondary }
                    GradientStop { position: 1.0; color: AppTheme.primary }
                }
                Text {
                    anchors.centerIn: parent
                    text: qsTranslate("AppStrings", "Account Info")
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                }
            }

            Repeater {
                model: AccountProvider.rows
                delegate: Item {
                    id: row
                    required property int index
                    required property var modelData
                    width: cardColumn.width
                    height: screen.height < 600 ? 36 : 46

                    Text {
                        id: label
                        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                        text: qsTranslate("AppStrings", row.modelData.label)
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Text {
                        objectName: "accountValue_" + row.index
                        anchors { right: parent.right; rightMargin: 20; left: label.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
                        horizontalAlignment: Text.AlignRight
                        text: row.modelData.value
                        color: AppTheme.textSecondary
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Rectangle {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 20; rightMargin: 20 }
                        height: 1
                        color: AppTheme.divider
                        visible: row.index < 6
                    }
                }
            }

            Item {
                width: parent.width
                height: 76

                RedGradientButton {
                    id: backButton
                    objectName: "accountBack"
                    anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                    width: 120
                    height: 44
                    outlined: true
                    label: qsTranslate("AppStrings", "Back")
                    onClicked: AppRouter.go("/home")
                    KeyNavigation.right: logoutButton
                    KeyNavigation.tab: logoutButton
                }
                RedGradientButton {
                    id: logoutButton
                    objectName: "accountLogout"
                    anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                    width: 120
                    height: 44
                    enabled: !AccountProvider.isLoggingOut
                    label: qsTranslate("AppStrings", "Logout")
                    onClicked: AccountProvider.requestLogout()
                    KeyNavigation.left: backButton
                    KeyNavigation.backtab: backButton
                }
            }
        }
    }
}
