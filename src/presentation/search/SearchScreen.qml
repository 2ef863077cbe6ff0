pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Route "/search": searches the cached catalogue as the user types and lists the live channels,
// movies and series that match, in sections. A result opens through the parental gate. The
// rules are SearchController's.
//
// Keyboard: the field has the focus on open; Down (or Enter) moves into the results, Up from the
// first result comes back; Enter opens; Escape clears the field, and then goes back.
Rectangle {
    id: screen

    property var routeArgs: ({})

    color: AppTheme.screenBackground
    focus: true

    SearchController {
        id: search
        filter: screen.routeArgs.filter
    }
    PinAccess { id: pinAccess }

    // The field takes the keyboard once the screen is drawn; "Show all" opens this screen with the
    // text already searched.
    Connections {
        id: firstFrame
        target: screen.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            field.forceActiveFocus()
        }
    }
    Component.onCompleted: {
        if (screen.routeArgs.query)
            field.text = screen.routeArgs.query
    }

    // Back from a result: its progress bar shows the new position.
    StackView.onActivated: {
        if (firstFrame.enabled)
            return
        search.refreshProgress()
        if (results.visible && results.count > 0)
            results.forceActiveFocus()
        else
            field.forceActiveFocus()
    }

    Keys.onEscapePressed: screen.clearOrLeave()

    function open(row) {
        const target = search.open(row)
        pinAccess.open(target)
    }

    function enterResults() {
        if (!results.visible || results.count === 0)
            return
        if (results.currentIndex < 0)
            results.currentIndex = 0
        results.forceActiveFocus()
    }

    function clearOrLeave() {
        if (field.text.length > 0) {
            field.text = ""
            field.forceActiveFocus()
        } else {
            AppRouter.closeOr("/home")
        }
    }

    Row {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12

        CatalogueHeaderButton {
            id: backButton
            objectName: "searchBack"
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow_back"
            onClicked: AppRouter.closeOr("/home")
        }

        TextField {
            id: field
            objectName: "searchField"
            width: bar.width - backButton.width - bar.spacing
            placeholderText: qsTranslate("AppStrings", search.hintKey)
            placeholderTextColor: AppTheme.textSecondary
            color: AppTheme.textPrimary
            font: AppTheme.bodyLarge
            leftPadding: 44
            rightPadding: clearButton.visible ? 44 : 12
            topPadding: 12
            bottomPadding: 12
            onTextChanged: search.search(text)

            Keys.onDownPressed: screen.enterResults()
            Keys.onReturnPressed: screen.enterResults()
            Keys.onEnterPressed: screen.enterResults()
            Keys.onEscapePressed: screen.clearOrLeave()
            KeyNavigation.tab: results
            KeyNavigation.backtab: backButton

            background: Rectangle {
                color: AppTheme.surface
                radius: 10
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.primary : AppTheme.divider
            }

            VelomarIcon {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: 22
                height: 22
                name: "search"
                color: AppTheme.textSecondary
            }

            Rectangle {
                id: clearButton
                objectName: "searchClear"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                width: 30
                height: 30
                radius: 15
                visible: field.text.length > 0
                color: clearHover.hovered ? AppTheme.glass12 : "transparent"

                VelomarIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: "close"
                    color: AppTheme.textSecondary
                }
                HoverHandler { id: clearHover; cursorShape: Qt.PointingHandCursor }
                TapHandler {
                    onTapped: {
                        field.text = ""
                        field.forceActiveFocus()
                    }
                }
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; topMargin: 12 }

        Column {
            objectName: "searchLoading"
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12
            visible: search.isSearching

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                palette.dark: AppTheme.primary
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("AppStrings", "Loading all data for search...")
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("AppStrings", "This may take a moment for large catalogs")
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }

        Column {
            objectName: "searchStart"
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12
            visible: !search.isSearching && search.query.length === 0

            VelomarIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                name: "search"
                color: AppTheme.glass15
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("AppStrings", search.startKey)
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("AppStrings", search.hintKey)
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }

        Column {
            objectName: "searchNoResults"
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12
            visible: !search.isSearching && search.query.length > 0 && !search.hasResults

            VelomarIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                name: "search_off"
                color: AppTheme.glass15
            }
            Text {
                objectName: "searchNoResultsText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("AppStrings", "No results for") + " \"" + search.query + "\""
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
            }
        }

        ListView {
            id: results
            objectName: "searchResults"
            anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
            visible: !search.isSearching && search.query.length > 0 && search.hasResults
            clip: true
            bottomMargin: 20
            model: search.rows
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            KeyNavigation.tab: backButton
            KeyNavigation.backtab: field
            Keys.onUpPressed: (event) => {
                if (currentIndex <= 0)
                    field.forceActiveFocus()
                else
                    event.accepted = false
            }
            Keys.onReturnPressed: screen.open(currentIndex)
            Keys.onEnterPressed: screen.open(currentIndex)
            Keys.onEscapePressed: screen.clearOrLeave()
            Keys.onPressed: (event) => event.accepted = ListKeys.move(results, event.key, 64)
            // A new answer starts at its first row; a page added below keeps the row in hand.
            property int keptIndex: -1
            onCountChanged: {
                if (keptIndex >= 0 && keptIndex < count)
                    currentIndex = keptIndex
                else
                    currentIndex = count > 0 ? 0 : -1
                keptIndex = -1
            }
            // A filtered search pages like the catalogue grids: the next page near the end.
            function more() {
                if (!search.hasMore)
                    return
                keptIndex = currentIndex
                search.loadMore()
            }
            onAtYEndChanged: if (atYEnd) more()
            onCurrentIndexChanged: if (count > 0 && currentIndex >= count - 5) more()

            // A section's first row carries the section's header: its kind and, in a red pill,
            // how many results it holds.
            delegate: Item {
                id: row
                required property int index
                required property string section
                required property bool opensSection
                required property string title
                required property string subtitle
                required property string rating
                required property string imageUrl
                required property string kindIcon
                required property string streamUrl
                required property bool showsAll
                required property bool restricted
                readonly property bool focused: results.activeFocus && ListView.isCurrentItem
                readonly property real progress: search.progressRevision >= 0 ? search.progressOf(streamUrl) : 0
                objectName: "searchResult_" + index
                width: ListView.view.width
                height: card.y + card.height

                Item {
                    id: header
                    width: parent.width
                    height: row.opensSection ? 52 : 0
                    visible: row.opensSection

                    Row {
                        anchors { left: parent.left; leftMargin: 4; bottom: parent.bottom; bottomMargin: 8 }
                        spacing: 10
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: (row.section === "Movies" ? "🎬 " : "📺 ") + qsTranslate("AppStrings", row.section)
                            color: AppTheme.textPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 17
                            font.bold: true
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(28, countText.implicitWidth + 14)
                            height: 22
                            radius: 11
                            color: AppTheme.primary
                            Text {
                                id: countText
                                objectName: "sectionCount"
                                anchors.centerIn: parent
                                text: search.sectionCount(row.section)
                                color: "white"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                font.bold: true
                            }
                        }
                    }
                }

                Rectangle {
                    id: card
                    y: header.height
                    width: parent.width
                    height: 64
                    radius: 6
                    color: row.focused || hover.hovered ? AppTheme.glass06 : "transparent"
                    border.width: row.focused ? 2 : 0
                    border.color: AppTheme.primary

                    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        onTapped: {
                            results.currentIndex = row.index
                            screen.open(row.index)
                        }
                    }

                    Text {
                        objectName: "showAll"
                        anchors.centerIn: parent
                        visible: row.showsAll
                        text: qsTranslate("AppStrings", "Show all") + " (" + Number(search.sectionCount(row.section)).toLocaleString(Qt.locale(), "f", 0) + ")"
                        color: AppTheme.primary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }

                    Rectangle {
                        id: picture
                        visible: !row.showsAll
                        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        width: 40
                        height: 40
                        radius: 6
                        color: AppTheme.card
                        clip: true

                        VelomarIcon {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            visible: image.status !== Image.Ready
                            name: row.kindIcon
                            color: AppTheme.primary
                        }
                        Image {
                            id: image
                            anchors.fill: parent
                            source: row.imageUrl
                            sourceSize.width: 80
                            sourceSize.height: 80
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                    }

                    Column {
                        anchors { left: picture.right; leftMargin: 14; right: action.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        spacing: 3
                        visible: !row.showsAll

                        Text {
                            width: parent.width
                            text: row.title
                            color: "white"
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                        }
                        Row {
                            spacing: 4
                            VelomarIcon {
                                objectName: "restrictedMark"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                visible: row.restricted
                                name: "lock_outline"
                                color: AppTheme.primary
                            }
                            VelomarIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                visible: row.rating.length > 0
                                name: "star"
                                color: AppTheme.rating
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: row.rating.length > 0
                                text: row.rating + "  "
                                color: AppTheme.textSecondary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTranslate("AppStrings", row.subtitle)
                                color: row.section === "Live Channels" ? AppTheme.primary : AppTheme.textSecondary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                font.bold: row.section === "Live Channels"
                            }
                        }
                        Rectangle {
                            objectName: "resultProgress"
                            width: Math.min(parent.width, 160)
                            height: 3
                            radius: 1.5
                            visible: row.progress > 0
                            color: AppTheme.glass15
                            Rectangle {
                                width: parent.width * Math.min(1, row.progress)
                                height: parent.height
                                radius: parent.radius
                                color: AppTheme.primary
                            }
                        }
                    }

                    VelomarIcon {
                        id: action
                        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                        width: 26
                        height: 26
                        name: row.showsAll || row.section === "Series" ? "arrow_forward" : "play_circle"
                        color: AppTheme.primary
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
}
