import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velomar

// Route "/live": categories, channels and the embedded player side by side. The catalogue state is
// LiveProvider's; the player's state is this screen's controller, made and closed with it.
Rectangle {
    id: screen

    readonly property alias player: player
    // Untyped: the channel is a map whose members the linter cannot know.
    readonly property var selectedChannel: LiveProvider.selectedChannel
    // The picture's full screen is the window's too; this screen made it so and undoes it.
    property bool madeWindowFull: false

    color: AppTheme.screenBackground
    focus: true

    // The system back: blocked while locked, leaves full screen first, otherwise stops playback
    // and lets the router go back. Answers true when it consumed the back.
    function handleBack() {
        if (player.overlay.isLocked)
            return true
        if (player.isFullscreen) {
            player.exitFullscreen()
            return true
        }
        if (!AppRouter.canPop())
            return true
        player.stopEngine()
        return false
    }

    // Guide lines start with times; an Arabic title must not turn the whole line right to left.
    function leftToRight(lines) {
        return lines.replace(/^/gm, "\u200E")
    }

    function chooseChannel(row, name) {
        pinAccess.check(name, () => actions.chooseChannelAt(row))
    }

    function openSearch(operation) {
        player.stopEngine()
        if (operation === "push")
            AppRouter.push("/search", "live")
        else
            AppRouter.replace("/search", "live")
    }

    // Enter chooses a number being typed, else the channel under the keyboard.
    function enterOnChannels() {
        if (!actions.commitNumber())
            screen.chooseCurrentChannel()
    }

    function chooseCurrentChannel() {
        if (channelList.currentIndex >= 0)
            screen.chooseChannel(channelList.currentIndex, LiveProvider.channelNameAt(channelList.currentIndex))
    }

    function showCatchUp() {
        const streamId = actions.catchUpStreamId()
        if (streamId < 0)
            return
        catchUp.streamId = streamId
        catchUp.open()
    }

    LivePlayerController { id: player }

    LiveScreenController {
        id: actions
        player: player
        // A number typed or a zap: the list follows, and the channel plays.
        onChannelRequested: (row, name) => {
            channelList.currentIndex = row
            channelList.positionViewAtIndex(row, ListView.Contain)
            screen.chooseChannel(row, name)
        }
    }

    PinAccess { id: pinAccess }

    CatchUpDialog {
        id: catchUp
        objectName: "catchUpDialog"
        onChosen: player.pauseEngine()
    }

    // Back on the live screen, the last channel plays again, as a TV comes back on its channel.
    Component.onCompleted: actions.replaySelected()
    Component.onDestruction: {
        player.close()
        if (madeWindowFull && DesktopWindow.fullScreen)
            DesktopWindow.leaveFullScreen()
    }

    // Under another screen the channel stops, so the provider sees one stream at a time; back on
    // top, the chosen channel's live address plays again, never a frozen frame or a recording.
    property bool wasCovered: false
    StackView.onStatusChanged: {
        if (StackView.status === StackView.Deactivating) {
            wasCovered = true
            player.stopEngine()
        } else if (StackView.status === StackView.Active && wasCovered) {
            wasCovered = false
            actions.replaySelected()
        }
    }
    // Once shown, the channels take the keyboard (unless the picture has it), so arrows move
    // through them from the start.
    StackView.onActivated: {
        if (!playerArea.activeFocus)
            channelList.forceActiveFocus()
    }

    // The categories load after the first frame, so the screen shows at once.
    Connections {
        id: firstFrame
        target: screen.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            LiveProvider.loadCategories()
        }
    }

    // Escape closes the innermost thing: the lock holds, full screen ends, then the screen goes
    // back. The player's keys (volume, play, full screen, mute) need the picture or the screen
    // itself to hold the keyboard: in a pane, arrows move through that pane.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape) {
            event.accepted = true
            if (!screen.handleBack())
                AppRouter.back()
            return
        }
        // Digits and Enter after them are the channel number's from anywhere but a text field;
        // the rest is the picture's while it holds the keyboard or fills the screen.
        event.accepted = actions.handleKey(event.key,
                                           player.isFullscreen || playerArea.activeFocus || screen.activeFocus)
    }

    Connections {
        target: player
        function onChanged() {
            // Full screen takes the keys along with the picture; back in the pane, the picture
            // keeps them.
            if (player.isFullscreen && !playerArea.activeFocus)
                playerArea.forceActiveFocus()
            // The picture fills the display, as F11 does, not only the window.
            if (player.isFullscreen && !DesktopWindow.fullScreen) {
                screen.madeWindowFull = true
                DesktopWindow.toggleFullScreen()
            } else if (!player.isFullscreen && screen.madeWindowFull) {
                screen.madeWindowFull = false
                if (DesktopWindow.fullScreen)
                    DesktopWindow.leaveFullScreen()
            }
        }
    }
    // Leaving the window's full screen (Escape, F11) leaves the picture's too.
    Connections {
        target: DesktopWindow
        function onFullScreenChanged() {
            if (!DesktopWindow.fullScreen && player.isFullscreen) {
                screen.madeWindowFull = false
                player.exitFullscreen()
            }
        }
    }

    // Anchored rather than nested column layouts, for the reason given at the player pane.
    Item {
        anchors.fill: parent
        visible: !player.isFullscreen

        TopNavBar {
            id: navBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            activeTab: 1
            tabAction: function(index) {
                if (index === 1)
                    return
                player.stopEngine()
                AppRouter.openTab(index)
            }
            searchAction: function() { screen.openSearch("push") }
        }

        BusyIndicator {
            objectName: "liveLoading"
            anchors.centerIn: panes
            visible: LiveProvider.isLoading && LiveProvider.categories.count === 0
            running: visible
        }

        RowLayout {
            id: panes
            anchors { left: parent.left; right: parent.right; top: navBar.bottom; bottom: parent.bottom }
            visible: !(LiveProvider.isLoading && LiveProvider.categories.count === 0)
            spacing: 0

            // Categories
            ColumnLayout {
                Layout.preferredWidth: screen.width * 0.22
                Layout.maximumWidth: screen.width * 0.22
                Layout.fillHeight: true
                spacing: 8

                SearchField {
                    id: categorySearch
                    objectName: "categorySearch"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 8
                    hint: qsTranslate("AppStrings", "Search categories...")
                    list: categoryPane.list
                    onTextEdited: LiveProvider.filterCategories(text)
                    onCleared: LiveProvider.filterCategories("")
                }

                CategoryPane {
                    id: categoryPane
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    listName: "categoryList"
                    tabStop: true
                    model: LiveProvider.categoryQuery !== "" ? LiveProvider.filteredCategories : LiveProvider.categories
                    selectedId: LiveProvider.hasSelectedCategory ? LiveProvider.selectedCategoryId : undefined
                    navigationUp: categorySearch
                    entries: [
                        CategoryEntry {
                            name: "categoryAll"
                            title: qsTranslate("AppStrings", "All")
                            selected: !LiveProvider.hasSelectedCategory && !LiveProvider.showingFavorites
                            onChosen: LiveProvider.selectAllChannels()
                        },
                        CategoryEntry {
                            name: "categoryFavorite"
                            title: qsTranslate("AppStrings", "Favorite")
                            count: actions.favoriteCount
                            selected: LiveProvider.showingFavorites
                            onChosen: actions.showFavorites()
                        }
                    ]
                    onCategoryChosen: (id, name) => pinAccess.check(name, () => LiveProvider.selectCategory(id))
                    onRightRequested: channelList.forceActiveFocus()
                }
            }

            Rectangle { Layout.fillHeight: true; width: 1; color: AppTheme.divider }

            // Channels
            ColumnLayout {
                Layout.preferredWidth: screen.width * 0.30
                Layout.maximumWidth: screen.width * 0.30
                Layout.fillHeight: true
                spacing: 8

                SearchField {
                    id: channelSearch
                    objectName: "channelSearch"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    hint: qsTranslate("AppStrings", "Search channels...")
                    list: channelList
                    onCleared: LiveProvider.filterChannels("")
                    onTextEdited: LiveProvider.filterChannels(text)
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: LiveProvider.isLoading
                    running: visible
                }

                ListView {
                    id: channelList
                    objectName: "channelList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: !LiveProvider.isLoading
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: LiveProvider.channels
                    reuseItems: true
                    activeFocusOnTab: true
                    // Entering the list lands on a row, the first after a new list.
                    onActiveFocusChanged: {
                        if (activeFocus && currentIndex < 0 && count > 0)
                            currentIndex = 0
                    }
                    Keys.onUpPressed: (event) => {
                        if (currentIndex <= 0)
                            channelSearch.forceActiveFocus()
                        else
                            event.accepted = false // the list's own move
                    }
                    Keys.onLeftPressed: categoryPane.list.forceActiveFocus()
                    Keys.onRightPressed: playerArea.forceActiveFocus()
                    Keys.onReturnPressed: screen.enterOnChannels()
                    Keys.onEnterPressed: screen.enterOnChannels()
                    Keys.onPressed: (event) => event.accepted = ListKeys.move(channelList, event.key, 56)

                    // Within 300 px of the end, ask for the next page (ignored while one loads or
                    // when none is left).
                    onContentYChanged: {
                        if (contentHeight > height && contentY >= contentHeight - height - 300)
                            LiveProvider.loadNextChannelPage()
                    }

                    // The rows reach the screen by id: Qt 6.4 does not create this list's parts
                    // in a bound component, which would make that visible to the linter.
                    // qmllint disable unqualified
                    delegate: ChannelRow {
                        width: ListView.view.width
                        focused: channelList.activeFocus && ListView.isCurrentItem
                        guideText: screen.leftToRight(guideLine)
                        onTapped: screen.chooseChannel(index, name)
                    }
                    // qmllint enable unqualified

                    Text {
                        objectName: "noChannelResults"
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                        visible: channelList.count === 0 && channelSearch.text !== ""
                        text: qsTranslate("AppStrings", "No results for") + " \"" + channelSearch.text + "\""
                        color: AppTheme.textSecondary
                        font: AppTheme.bodyMedium
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }

                    footer: Item {
                        width: ListView.view.width
                        height: LiveProvider.isLoadingMore ? 48 : 0
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: LiveProvider.isLoadingMore
                            running: visible
                        }
                    }
                }
            }

            Rectangle { Layout.fillHeight: true; width: 1; color: AppTheme.divider }

            // Player. Anchored, not a column layout: Qt 6.4 skips the relayout of a nested column
            // that is resized while its first layout is pending, which left the picture at its
            // narrowest on a screen opened with a guide already shown.
            Item {
                id: playerColumn
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16

                Item {
                    id: playerSlot
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    // 16:9, shorter when the pane cannot hold it with the guide and the buttons.
                    height: Math.max(0, Math.min(width * 9 / 16, parent.height - buttons.height - 12
                                                 - (guideBox.visible ? guideBox.height + 12 : 0)))
                }

                Rectangle {
                    id: guideBox
                    objectName: "guideBox"
                    anchors { left: parent.left; right: parent.right; top: playerSlot.bottom; topMargin: 12 }
                    visible: LiveProvider.hasSelectedChannel && LiveProvider.hasCurrentGuide
                    height: guideColumn.implicitHeight + 24
                    radius: 8
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.divider

                    Column {
                        id: guideColumn
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                        spacing: 6
                        Text {
                            text: qsTranslate("AppStrings", "NOW PLAYING")
                            color: AppTheme.primary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.bold: true
                            font.letterSpacing: 1
                        }
                        Text {
                            objectName: "guideText"
                            width: parent.width
                            text: screen.leftToRight(LiveProvider.currentGuide)
                            color: AppTheme.textPrimary
                            font: AppTheme.bodyMedium
                            // One line per programme, never wrapped: a height that followed the
                            // width would fight the layout that sets the width.
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            wrapMode: Text.NoWrap
                        }
                    }
                }

                RowLayout {
                    id: buttons
                    objectName: "liveButtons"
                    // Right under what is shown above them: the picture's height leaves them room.
                    anchors { left: parent.left; top: guideBox.visible ? guideBox.bottom : playerSlot.bottom; topMargin: 12 }
                    // Their own widths when they fit; narrower together on a narrow pane.
                    width: Math.min(implicitWidth, parent.width)
                    spacing: 12
                    RedGradientButton {
                        objectName: "catchUpButton"
                        label: qsTranslate("AppStrings", "Catch Up")
                        enabled: actions.canCatchUp
                        Layout.preferredWidth: 110
                        Layout.maximumWidth: 110
                        Layout.minimumWidth: 48
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        onClicked: screen.showCatchUp()
                    }
                    RedGradientButton {
                        objectName: "favoriteButton"
                        label: actions.isFavorite ? qsTranslate("AppStrings", "Remove from Favorite")
                                                  : qsTranslate("AppStrings", "Add to Favorite")
                        // The longer label gets the room it needs.
                        Layout.preferredWidth: actions.isFavorite ? 180 : 140
                        Layout.maximumWidth: actions.isFavorite ? 180 : 140
                        Layout.minimumWidth: 48
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        onClicked: actions.toggleFavorite()
                    }
                    RedGradientButton {
                        objectName: "searchButton"
                        label: qsTranslate("AppStrings", "Search")
                        Layout.preferredWidth: 100
                        Layout.maximumWidth: 100
                        Layout.minimumWidth: 48
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        onClicked: screen.openSearch("replace")
                    }
                }
            }
        }
    }

    // One player area for both layouts: in the player pane, or alone on black in full screen.
    LivePlayerArea {
        id: playerArea
        objectName: "livePlayerArea"
        controller: player
        hasChannel: LiveProvider.hasSelectedChannel
        channelName: screen.selectedChannel.name ?? ""
        candidates: LiveProvider.streamUrlCandidates
        radius: player.isFullscreen ? 0 : 12
        parent: player.isFullscreen ? screen : playerSlot
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onLeftPressed: (event) => {
            // Left is the player's only in full screen; in the pane it goes back to the channels.
            if (player.isFullscreen)
                event.accepted = false
            else
                channelList.forceActiveFocus()
        }
    }

    // The channel number being typed, over the picture's corner as on a TV.
    Rectangle {
        objectName: "channelNumber"
        parent: playerArea
        visible: actions.channelNumber !== ""
        // Below the controls' top row, whose lock button holds the corner.
        anchors { top: parent.top; right: parent.right; topMargin: 60; rightMargin: 16 }
        width: numberText.implicitWidth + 32
        height: numberText.implicitHeight + 12
        radius: 8
        color: AppTheme.scrim80
        border.width: 1
        border.color: AppTheme.primary
        Text {
            id: numberText
            objectName: "channelNumberText"
            anchors.centerIn: parent
            text: actions.channelNumber
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 40
            font.bold: true
        }
    }

    // Down or Enter moves into its list; Escape clears a text, and leaves the screen when empty.
    component SearchField: TextField {
        id: field
        required property string hint
        required property Item list
        signal cleared()
        placeholderText: hint
        Keys.onDownPressed: field.list.forceActiveFocus()
        Keys.onReturnPressed: field.list.forceActiveFocus()
        Keys.onEnterPressed: field.list.forceActiveFocus()
        Keys.onEscapePressed: (event) => {
            if (field.text === "") {
                event.accepted = false
                return
            }
            field.clear()
            field.cleared()
        }
        placeholderTextColor: AppTheme.textSecondary
        color: AppTheme.textPrimary
        font: AppTheme.bodyLarge
        leftPadding: 12
        topPadding: 10
        bottomPadding: 10
        Layout.topMargin: 12
        background: Rectangle {
            color: AppTheme.surface
            radius: 8
            border.width: 1
            border.color: parent.activeFocus ? AppTheme.primary : AppTheme.divider
        }
    }

    component ChannelRow: Rectangle {
        id: row
        property bool focused: false // the keyboard's place in the list
        required property int index
        required property double streamId
        required property string name
        required property string streamIcon
        required property string guideLine
        required property bool selected
        required property int tvArchive
        // The guide line as shown.
        property string guideText: guideLine
        signal tapped()

        objectName: "channel_" + streamId
        implicitHeight: 56
        color: selected ? AppTheme.primary12 : (rowHover.hovered ? AppTheme.glass04 : "transparent")

        // Its number: typing it on the keyboard comes here.
        Text {
            id: number
            objectName: "channelRowNumber"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            width: 32
            horizontalAlignment: Text.AlignRight
            text: row.index + 1
            color: AppTheme.textSecondary
            font: AppTheme.labelSmall
        }

        Item {
            id: logo
            anchors { left: number.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
            width: 32
            height: 32
            Image {
                id: logoImage
                anchors.fill: parent
                source: row.streamIcon
                sourceSize.width: 64
                sourceSize.height: 64
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: status === Image.Ready
            }
            VelomarIcon {
                anchors.fill: parent
                visible: logoImage.status !== Image.Ready
                name: "tv"
                color: AppTheme.textSecondary
            }
        }

        // Channels with an archive can be watched again through "Catch Up".
        VelomarIcon {
            id: archiveMark
            objectName: "archiveMark"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: row.tvArchive === 1 ? 18 : 0
            height: 18
            visible: row.tvArchive === 1
            name: "history"
            color: AppTheme.textSecondary
        }

        Column {
            anchors { left: logo.right; leftMargin: 12; right: archiveMark.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                id: nameText
                width: parent.width
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.selected ? AppTheme.primary : AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: row.selected
            }
            Text {
                width: parent.width
                visible: row.guideLine !== ""
                text: row.guideText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.textSecondary
                font: AppTheme.labelSmall
            }
        }

        Rectangle {
            objectName: "channelFocus"
            anchors.fill: parent
            visible: row.focused
            color: "transparent"
            border.width: 2
            border.color: AppTheme.primary
        }

        HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: row.tapped() }
        // A name cut short shows whole under the pointer.
        ToolTip.visible: rowHover.hovered && nameText.truncated
        ToolTip.text: row.name
        ToolTip.delay: 500
    }
}
