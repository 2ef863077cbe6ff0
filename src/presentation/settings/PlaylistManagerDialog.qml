pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The saved playlists: the active one marked, switch (emits switched() once the new account is
// stored), edit the nickname, delete; "Add Playlist" on top. Keyboard: Up and Down move in the
// list, Enter switches, E edits, Delete deletes.
VelomarDialog {
    id: dialog

    signal switched()

    objectName: "playlistManagerDialog"
    title: qsTranslate("AppStrings", "Playlist Manager")
    confirmLabel: qsTranslate("AppStrings", "Add Playlist")
    cancelLabel: qsTranslate("AppStrings", "Close")

    onOpened: {
        playlists.reload()
        list.currentIndex = list.count > 0 ? 0 : -1
        list.forceActiveFocus()
    }
    onConfirm: addDialog.open()

    PlaylistsController {
        id: playlists
        onSwitched: {
            dialog.close()
            dialog.switched()
        }
    }

    AddPlaylistDialog {
        id: addDialog
        onAdded: playlists.reload()
        onClosed: list.forceActiveFocus()
    }

    VelomarDialog {
        id: nicknameDialog
        property int row: -1
        objectName: "editNicknameDialog"
        title: qsTranslate("AppStrings", "Edit Nickname")
        confirmLabel: qsTranslate("AppStrings", "Save")
        cancelLabel: qsTranslate("AppStrings", "CANCEL")
        onOpened: {
            nicknameField.text = playlists.nicknameOf(row)
            nicknameField.forceActiveFocus()
        }
        onConfirm: {
            playlists.rename(row, nicknameField.text)
            nicknameDialog.close()
        }
        onClosed: list.forceActiveFocus()

        TextField {
            id: nicknameField
            objectName: "nicknameInput"
            width: 300
            placeholderText: qsTranslate("AppStrings", "Nickname")
            onAccepted: nicknameDialog.confirm()
        }
    }

    // Deleting asks first: the playlist's password goes with it.
    VelomarDialog {
        id: deleteDialog
        property int row: -1
        objectName: "deletePlaylistDialog"
        title: qsTranslate("AppStrings", "Delete Account")
        confirmLabel: qsTranslate("AppStrings", "Delete")
        cancelLabel: qsTranslate("AppStrings", "Cancel")
        onOpened: deleteText.forceActiveFocus()
        onConfirm: {
            playlists.remove(row)
            deleteDialog.close()
        }
        onClosed: list.forceActiveFocus()

        Text {
            id: deleteText
            objectName: "deletePlaylistText"
            width: 320
            focus: true
            wrapMode: Text.Wrap
            text: qsTranslate("AppStrings", "Delete this playlist?") + "\n" + playlists.titleOf(deleteDialog.row)
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            Keys.onReturnPressed: deleteDialog.confirm()
            Keys.onEnterPressed: deleteDialog.confirm()
        }
    }

    function askDelete(row) {
        if (row < 0 || row >= list.count)
            return
        deleteDialog.row = row
        deleteDialog.open()
    }

    function editNickname(row) {
        nicknameDialog.row = row
        nicknameDialog.open()
    }

    Column {
        width: 460
        spacing: 8

        Item {
            width: parent.width
            height: 36
            Row {
                objectName: "addPlaylistLink"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                VelomarIcon { width: 20; height: 20; name: "add"; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTranslate("AppStrings", "Add Playlist")
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                TapHandler { onTapped: addDialog.open() }
            }
        }

        Text {
            objectName: "noPlaylists"
            visible: list.count === 0
            text: qsTranslate("AppStrings", "No playlists saved")
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        ListView {
            id: list
            objectName: "playlistList"
            width: parent.width
            height: Math.min(contentHeight, 250)
            visible: count > 0
            clip: true
            model: playlists.rows
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Keys.onReturnPressed: playlists.requestSwitch(currentIndex)
            Keys.onEnterPressed: playlists.requestSwitch(currentIndex)
            Keys.onDeletePressed: dialog.askDelete(currentIndex)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_E) {
                    dialog.editNickname(currentIndex)
                    event.accepted = true
                }
            }

            delegate: Rectangle {
                id: row
                required property int index
                required property string title
                required property string subtitle
                required property bool active
                readonly property bool focused: list.activeFocus && ListView.isCurrentItem
                objectName: "playlist_" + index
                width: ListView.view.width
                height: 60
                radius: 6
                color: focused ? AppTheme.glass06 : "transparent"
                border.width: focused ? 2 : 0
                border.color: AppTheme.primary

                Column {
                    anchors { left: parent.left; leftMargin: 10; right: badge.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.title
                        color: "white"
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Text {
                        width: parent.width
                        text: row.subtitle
                        color: AppTheme.textSecondary
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }
                Rectangle {
                    id: badge
                    objectName: "activeBadge"
                    anchors { right: actions.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    visible: row.active
                    width: visible ? activeText.implicitWidth + 16 : 0
                    height: 22
                    radius: 11
                    color: AppTheme.activeBadgeFill
                    Text {
                        id: activeText
                        anchors.centerIn: parent
                        text: qsTranslate("AppStrings", "Active")
                        color: AppTheme.activeBadgeText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
                Row {
                    id: actions
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    RoundIconButton {
                        objectName: "playlistSwitch"
                        icon: "play_circle"
                        iconColor: row.active ? AppTheme.textSecondary : AppTheme.primary
                        enabled: !row.active
                        opacity: row.active ? 0.4 : 1
                        tip: qsTranslate("AppStrings", "Switch Account")
                        onClicked: playlists.requestSwitch(row.index)
                    }
                    RoundIconButton {
                        objectName: "playlistEdit"
                        icon: "edit"
                        tip: qsTranslate("AppStrings", "Edit Nickname")
                        onClicked: dialog.editNickname(row.index)
                    }
                    RoundIconButton {
                        objectName: "playlistDelete"
                        icon: "delete"
                        tip: qsTranslate("AppStrings", "Delete Account")
                        onClicked: dialog.askDelete(row.index)
                    }
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: AppTheme.divider
                }
            }
        }
    }
}
