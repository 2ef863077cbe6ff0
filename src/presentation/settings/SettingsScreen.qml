pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velomar

// Route "/settings": nine buttons, each opening a settings dialog or the account screen. The
// values live in SettingsProvider and the preferences; the layout rules are SettingsMenu's.
//
// Keyboard: the arrows move between the buttons, Enter opens, Escape goes back.
Rectangle {
    id: screen

    // The buttons in order: label (translated), icon, what it opens.
    readonly property var entries: [
        { label: "Add Playlist", icon: "playlist_add", action: "addPlaylist" },
        { label: "Parental Control", icon: "lock_outline", action: "parental" },
        { label: "Change Language", icon: "language", action: "language" },
        { label: "Playlist Manager", icon: "playlist_play", action: "playlists" },
        { label: "Time Format", icon: "schedule", action: "timeFormat" },
        { label: "Device Type", icon: "devices", action: "deviceType" },
        { label: "External players", icon: "open_in_new", action: "externalPlayer" },
        { label: "Account Info", icon: "person_outline", action: "account" },
        { label: "Next Episode", icon: "skip_next", action: "nextEpisode" }
    ]
    readonly property size buttonSize: SettingsMenu.buttonSize(SettingsProvider.deviceType, width)
    readonly property int perRow: Math.max(1, Math.min(entries.length,
        Math.floor((width - 64 + 16) / (buttonSize.width + 16))))
    property int focusIndex: 0

    color: AppTheme.screenBackground
    focus: true

    Component.onCompleted: focusButton(0)
    StackView.onActivated: focusButton(focusIndex)
    Keys.onEscapePressed: AppRouter.closeOr("/home")

    function focusButton(index) {
        focusIndex = index
        const button = buttons.itemAt(index)
        if (button)
            button.forceActiveFocus()
    }

    function activate(action) {
        switch (action) {
        case "addPlaylist": addPlaylistDialog.open(); break
        case "playlists": playlistManagerDialog.open(); break
        case "parental": parentalDialog.open(); break
        case "language": languageDialog.open(); break
        case "timeFormat": timeFormatDialog.open(); break
        case "deviceType": deviceTypeDialog.open(); break
        case "externalPlayer": externalPlayersDialog.open(); break
        case "account": AppRouter.push("/account"); break
        case "nextEpisode": nextEpisodeDialog.open(); break
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopNavBar {
            Layout.fillWidth: true
            activeTab: -1
            tabAction: function(index) {
                if (index === 0)
                    AppRouter.closeOr("/home")
                else
                    AppRouter.replace(["/home", "/live", "/movies", "/series"][index])
            }
        }

        Flickable {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: grid.height + 64
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Flow {
                id: grid
                objectName: "settingsButtons"
                x: (area.width - width) / 2
                y: Math.max(32, (area.height - height) / 2)
                width: screen.perRow * (screen.buttonSize.width + spacing) - spacing
                spacing: 16

                Repeater {
                    id: buttons
                    model: screen.entries
                    delegate: SettingsButton {
                        id: entry
                        required property int index
                        required property var modelData
                        objectName: "settings_" + modelData.action
                        width: screen.buttonSize.width
                        height: screen.buttonSize.height
                        label: qsTranslate("AppStrings", modelData.label)
                        icon: modelData.icon
                        onActivated: {
                            screen.focusIndex = entry.index
                            screen.activate(entry.modelData.action)
                        }
                        onActiveFocusChanged: {
                            if (activeFocus)
                                area.contentY = Math.max(0, Math.min(y + grid.y - 16, area.contentHeight - area.height))
                        }
                        onArrowPressed: (key) => screen.focusButton(
                            SettingsMenu.neighbour(entry.index, key, screen.perRow, screen.entries.length))
                    }
                }
            }
        }

        Text {
            objectName: "settingsVersion"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 12
            text: SettingsMenu.versionLine
            font: AppTheme.labelSmall
            color: AppTheme.labelSmallColor
        }
    }

    AddPlaylistDialog {
        id: addPlaylistDialog
        onAdded: MessageBar.showFloating(qsTranslate("AppStrings", "Playlist saved"), AppTheme.primary, 3000)
        onClosed: screen.focusButton(screen.focusIndex)
    }
    // A switch starts again from the splash screen, with the new account.
    PlaylistManagerDialog {
        id: playlistManagerDialog
        onSwitched: AppRouter.go("/splash")
        onClosed: screen.focusButton(screen.focusIndex)
    }
    ParentalControlDialog {
        id: parentalDialog
        onClosed: screen.focusButton(screen.focusIndex)
    }
    ChangeLanguageDialog {
        id: languageDialog
        onClosed: screen.focusButton(screen.focusIndex)
    }
    TimeFormatDialog {
        id: timeFormatDialog
        onClosed: screen.focusButton(screen.focusIndex)
    }
    PreferenceDialog {
        id: nextEpisodeDialog
        objectName: "NextEpisodeDialog"
        setting: "nextEpisode"
        onClosed: screen.focusButton(screen.focusIndex)
    }
    SelectDeviceTypeDialog {
        id: deviceTypeDialog
        onClosed: screen.focusButton(screen.focusIndex)
    }
    ExternalPlayersDialog {
        id: externalPlayersDialog
        onClosed: screen.focusButton(screen.focusIndex)
    }
}
