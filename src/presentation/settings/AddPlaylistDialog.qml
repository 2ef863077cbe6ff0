pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Adds a playlist on the sign-in form's two roads: at a server address of the user's own, or, with
// none, through the account-login service, which hands back the server and the IPTV credentials. A
// failure shows in red and keeps the typed texts. Emits added() once saved.
VelomarDialog {
    id: dialog

    signal added()

    objectName: "addPlaylistDialog"
    title: qsTranslate("AppStrings", "Add Playlist")
    confirmLabel: qsTranslate("AppStrings", "Save")
    cancelLabel: qsTranslate("AppStrings", "CANCEL")

    onOpened: {
        nickname.text = ""
        username.text = ""
        password.text = ""
        server.text = ""
        nickname.forceActiveFocus()
    }
    onConfirm: playlists.requestAdd(nickname.text, server.text, username.text, password.text)

    PlaylistsController {
        id: playlists
        onAdded: {
            dialog.added()
            dialog.close()
        }
        onFailed: (message, subject) => MessageBar.show(subject !== "" ? qsTranslate("AppStrings", message).arg(subject)
                                                                       : qsTranslate("AppStrings", message),
                                                        AppTheme.primary, 4000)
    }

    component LabelledField: Column {
        id: field
        required property string label
        property alias text: input.text
        property alias echoMode: input.echoMode
        function forceActiveFocus() { input.forceActiveFocus() }
        width: 320
        spacing: 6

        Text {
            text: field.label
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        TextField {
            id: input
            objectName: field.objectName + "Input"
            width: parent.width
            placeholderText: field.label
            passwordCharacter: "\u2022"
            onAccepted: dialog.confirm()
        }
    }

    Item {
        width: 320
        height: fields.height

        Column {
            id: fields
            spacing: 14
            visible: !playlists.isSaving

            LabelledField {
                id: nickname
                objectName: "playlistNickname"
                label: qsTranslate("AppStrings", "Nickname")
            }
            LabelledField {
                id: username
                objectName: "playlistUsername"
                label: qsTranslate("AppStrings", "Username")
            }
            LabelledField {
                id: password
                objectName: "playlistPassword"
                label: qsTranslate("AppStrings", "Password")
                echoMode: TextInput.Password
            }
            LabelledField {
                id: server
                objectName: "playlistServer"
                label: qsTranslate("AppStrings", "Server URL (Optional)")
            }
        }
        BusyIndicator {
            objectName: "playlistSaving"
            anchors.centerIn: parent
            visible: playlists.isSaving
            running: visible
            palette.dark: AppTheme.primary
        }
    }
}
