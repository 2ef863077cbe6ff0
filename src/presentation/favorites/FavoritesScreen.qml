pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Route "/favorites": the user's favorite channels, movies and series in three tabs. A row plays
// (or opens the series) through the parental gate; its heart removes it. Keyboard: Left and Right
// change the tab, Up and Down move in the list, Enter opens, Delete removes, Escape goes back.
Rectangle {
    id: screen

    property var routeArgs: ({})

    color: AppTheme.screenBackground
    focus: true

    FavoritesController { id: favorites }
    PinAccess { id: pinAccess }

    Component.onCompleted: list.forceActiveFocus()
    StackView.onActivated: list.forceActiveFocus()
    Keys.onEscapePressed: AppRouter.closeOr("/home")

    function open(row) {
        const target = favorites.open(row)
        pinAccess.open(target)
    }

    Row {
        id: header
        anchors { left: parent.left; top: parent.top; margins: 16 }
        spacing: 12

        CatalogueHeaderButton {
            objectName: "favoritesBack"
            icon: "arrow_back"
            onClicked: AppRouter.closeOr("/home")
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("AppStrings", "My Favorites")
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 24
            font.bold: true
        }
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            name: "favorite"
            color: AppTheme.primary
        }
    }

    Row {
        id: tabs
        objectName: "favoritesTabs"
        anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 16; leftMargin: 16; rightMargin: 16 }
        spacing: 8

        Repeater {
            model: favorites.tabLabels
            delegate: Rectangle {
                id: tabItem
                required property int index
                required property string modelData
                readonly property bool selected: index === favorites.tab
                objectName: "favoritesTab_" + index
                width: (tabs.width - 16) / 3
                height: 40
                radius: 8
                color: selected ? AppTheme.primary85 : AppTheme.glass06
                border.width: selected && list.activeFocus ? 2 : 0
                border.color: "white"

                Text {
                    anchors.centerIn: parent
                    text: tabItem.modelData
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: tabItem.selected
                }
                TapHandler { onTapped: favorites.tab = tabItem.index }
            }
        }
    }

    ListView {
        id: list
        objectName: "favoritesList"
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom; margins: 16 }
        clip: true
        model: favorites.rows
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Keys.onLeftPressed: favorites.tab = Math.max(0, favorites.tab - 1)
        Keys.onRightPressed: favorites.tab = Math.min(2, favorites.tab + 1)
        Keys.onReturnPressed: screen.open(currentIndex)
        Keys.onEnterPressed: screen.open(currentIndex)
        Keys.onDeletePressed: favorites.remove(currentIndex)
        Keys.onPressed: (event) => event.accepted = ListKeys.move(list, event.key, 72)

        delegate: Rectangle {
            id: row
            required property int index
            required property string name
            required property string icon
            required property string kindIcon
            required property string subtitle
            readonly property bool focused: list.activeFocus && ListView.isCurrentItem
            objectName: "favorite_" + index
            width: ListView.view.width
            height: 72
            color: focused || hover.hovered ? AppTheme.glass06 : "transparent"
            border.width: focused ? 2 : 0
            border.color: AppTheme.primary
            radius: 6

            HoverHandler { id: hover }
            TapHandler {
                onTapped: {
                    list.currentIndex = row.index
                    screen.open(row.index)
                }
            }

            Rectangle {
                id: picture
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: 48
                height: 48
                radius: 8
                color: AppTheme.card
                clip: true

                VelomarIcon {
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    visible: image.status !== Image.Ready
                    name: row.kindIcon
                    color: AppTheme.primary
                }
                Image {
                    id: image
                    objectName: "favoritePicture"
                    anchors.fill: parent
                    source: row.icon
                    sourceSize.width: 96
                    sourceSize.height: 96
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
            }
            Column {
                anchors { left: picture.right; leftMargin: 14; right: actions.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 4
                Text {
                    width: parent.width
                    text: row.name
                    color: "white"
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    text: qsTranslate("AppStrings", row.subtitle)
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            Row {
                id: actions
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 8
                RoundIconButton {
                    objectName: "favoritePlay"
                    icon: "play_circle"
                    iconColor: AppTheme.primary
                    onClicked: {
                        list.currentIndex = row.index
                        screen.open(row.index)
                    }
                }
                RoundIconButton {
                    objectName: "favoriteRemove"
                    icon: "favorite"
                    iconColor: AppTheme.primary
                    onClicked: favorites.remove(row.index)
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: AppTheme.divider
            }
        }
    }

    Column {
        objectName: "favoritesEmpty"
        anchors.centerIn: list
        spacing: 16
        visible: list.count === 0

        VelomarIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            name: "favorite_border"
            color: AppTheme.glass15
        }
        Text {
            objectName: "favoritesEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTranslate("AppStrings", favorites.emptyText)
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
        }
    }
}
