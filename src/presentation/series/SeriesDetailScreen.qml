pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velomar

// Route "/series_detail": the series over its backdrop, its poster and information, the seasons
// and the selected season's episodes with their progress. The rules are SeriesDetailController's;
// the screen builds the player's next and previous actions from what it answers. Up and Down move
// in a list, Left and Right between the seasons and the episodes, Enter plays, Escape goes back.
Rectangle {
    id: screen

    property var routeArgs: ({})
    readonly property alias details: details

    color: AppTheme.screenBackground
    focus: true

    SeriesDetailController {
        id: details
        routeArgs: screen.routeArgs
    }

    Component.onCompleted: details.open()
    Component.onDestruction: details.close()
    // Back from the player: the progress bars show the new positions.
    StackView.onActivated: {
        details.refreshProgress()
        screen.focusBody()
    }
    Keys.onEscapePressed: details.goBack()

    function focusBody() {
        if (retryButton.visible)
            retryButton.forceActiveFocus()
        else
            episodeList.forceActiveFocus()
    }

    // The season under the keyboard stays in view in a short window.
    function revealSeason() {
        const tile = seasonList.itemAtIndex(seasonList.currentIndex)
        if (!tile || !seasonList.activeFocus)
            return
        const top = tile.mapToItem(leftColumn, 0, 0).y
        if (top < leftPane.contentY)
            leftPane.contentY = top
        else if (top + tile.height > leftPane.contentY + leftPane.height)
            leftPane.contentY = top + tile.height - leftPane.height
    }

    // Up from the top of a list reaches the top bar.
    function upFrom(list, event) {
        if (list.currentIndex <= 0)
            favoriteButton.forceActiveFocus()
        else
            event.accepted = false
    }

    // Plays an episode; its neighbours, in this season or the next, replace the player route.
    function play(season, index, replacement) {
        const answer = details.episodeToPlay(season, index)
        if (!answer.url)
            return
        const args = { url: answer.url, title: answer.title, backRoute: answer.backRoute }
        if (answer.hasNext)
            args.onNext = () => screen.play(answer.nextSeason, answer.nextIndex, true)
        if (answer.hasPrevious)
            args.onPrevious = () => screen.play(answer.previousSeason, answer.previousIndex, true)
        if (replacement)
            AppRouter.replace("/player", args)
        else
            AppRouter.push("/player", args)
    }

    Rectangle {
        id: backdropArea
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: parent.height * 0.4
        color: AppTheme.detailBackground

        TmdbImage {
            id: backdrop
            objectName: "seriesBackdrop"
            anchors.fill: parent
            visible: !failed
            title: details.name
            fallbackUrl: details.backdropUrl
            isMovie: false
            isBackdrop: true
        }
        // The episodes are listed over the picture: dimmed, its own title and text never fight them.
        Rectangle {
            anchors.fill: parent
            visible: backdrop.visible
            color: AppTheme.scrim60
        }
        Rectangle {
            anchors.fill: parent
            visible: details.backdropUrl !== ""
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: AppTheme.screenBackground }
            }
        }
    }

    RowLayout {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12

        CatalogueHeaderButton {
            id: backButton
            objectName: "seriesBack"
            icon: "arrow_back"
            KeyNavigation.right: favoriteButton
            Keys.onDownPressed: screen.focusBody()
            onClicked: details.goBack()
        }
        Text {
            objectName: "seriesName"
            Layout.fillWidth: true
            text: details.name
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 24
            font.bold: true
            elide: Text.ElideRight
        }
        CatalogueHeaderButton {
            id: favoriteButton
            objectName: "seriesFavorite"
            icon: details.isFavorite ? "favorite" : "favorite_border"
            iconColor: details.isFavorite ? AppTheme.primary : "white"
            KeyNavigation.left: backButton
            KeyNavigation.right: trailerButton.visible ? trailerButton : null
            Keys.onDownPressed: screen.focusBody()
            onClicked: details.toggleFavorite()
        }
        RedGradientButton {
            id: trailerButton
            objectName: "seriesTrailer"
            KeyNavigation.left: favoriteButton
            Keys.onDownPressed: screen.focusBody()
            visible: details.trailer !== ""
            outlined: true
            iconName: "play"
            label: qsTranslate("AppStrings", "Trailer")
            Layout.preferredWidth: 130
            Layout.preferredHeight: 40
            onClicked: details.openTrailer()
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom; topMargin: 16 }

        BusyIndicator {
            objectName: "seriesLoading"
            anchors.centerIn: parent
            visible: details.isLoading
            running: visible
            palette.dark: AppTheme.primary
        }

        Column {
            objectName: "seriesError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            spacing: 16
            visible: !details.isLoading && details.error !== ""

            VelomarIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                name: "error_outline"
                color: AppTheme.primary
            }
            Text {
                width: parent.width
                text: details.error
                color: AppTheme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            RedGradientButton {
                id: retryButton
                objectName: "seriesRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "refresh"
                label: qsTranslate("AppStrings", "Retry")
                width: 140
                height: 44
                Keys.onUpPressed: favoriteButton.forceActiveFocus()
                onVisibleChanged: if (visible) forceActiveFocus()
                onClicked: details.retry()
            }
        }

        Text {
            objectName: "noEpisodes"
            anchors.centerIn: parent
            visible: !details.isLoading && details.error === "" && details.seasonKeys.length === 0
            text: qsTranslate("AppStrings", "No episodes available")
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
        }

        RowLayout {
            anchors.fill: parent
            visible: !details.isLoading && details.error === "" && details.seasonKeys.length > 0
            spacing: 0

            // Poster, information and seasons
            Rectangle {
                Layout.preferredWidth: screen.width * 0.3
                Layout.fillHeight: true
                color: AppTheme.scrim55

                Flickable {
                    id: leftPane
                    anchors.fill: parent
                    anchors.margins: 16
                    contentHeight: leftColumn.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: leftColumn
                        width: leftPane.width
                        spacing: 10

                        TmdbImage {
                            objectName: "seriesPoster"
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: screen.height * 0.28
                            width: height * 0.68
                            title: details.name
                            fallbackUrl: details.posterUrl
                            isMovie: false
                        }

                        Column {
                            objectName: "seriesInfo"
                            width: parent.width
                            spacing: 4
                            visible: details.rating >= 0 || details.genre !== ""

                            Row {
                                spacing: 4
                                visible: details.rating >= 0
                                VelomarIcon { width: 16; height: 16; name: "star"; color: AppTheme.rating }
                                Text {
                                    text: details.rating.toFixed(1)
                                    color: AppTheme.rating
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                            }
                            InfoLine { text: details.genre }
                            InfoLine {
                                text: details.director !== "" ? qsTranslate("AppStrings", "Director") + ": " + details.director : ""
                            }
                            InfoLine {
                                text: details.cast !== "" ? qsTranslate("AppStrings", "Cast") + ": " + details.cast : ""
                                maximumLineCount: 2
                            }
                            InfoLine { text: details.releaseDate }
                        }

                        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                        Text {
                            text: qsTranslate("AppStrings", "SEASONS")
                            color: AppTheme.primary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.bold: true
                            font.letterSpacing: 1
                        }

                        ListView {
                            id: seasonList
                            objectName: "seasonList"
                            width: parent.width
                            height: contentHeight
                            interactive: false
                            spacing: 6
                            model: details.seasonKeys
                            currentIndex: details.selectedSeasonIndex
                            keyNavigationEnabled: true
                            onCurrentIndexChanged: {
                                details.selectedSeasonIndex = currentIndex
                                screen.revealSeason()
                            }
                            onActiveFocusChanged: screen.revealSeason()
                            Keys.onRightPressed: episodeList.forceActiveFocus()
                            Keys.onReturnPressed: episodeList.forceActiveFocus()
                            Keys.onUpPressed: (event) => screen.upFrom(seasonList, event)

                            delegate: SeasonTile {
                                required property int index
                                required property string modelData
                                objectName: "season_" + index
                                width: ListView.view.width
                                seasonKey: modelData
                                episodeCount: details.episodeCount(modelData)
                                selected: index === details.selectedSeasonIndex
                                focused: seasonList.activeFocus && index === seasonList.currentIndex
                                onTapped: details.selectedSeasonIndex = index
                            }
                        }
                    }
                }
            }

            // The season's episodes
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                spacing: 10

                Text {
                    objectName: "seriesPlot"
                    Layout.fillWidth: true
                    visible: details.plot !== ""
                    text: details.plot
                    color: "white"
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    objectName: "episodesHeader"
                    text: qsTranslate("AppStrings", "Season") + " " + (details.seasonKeys[details.selectedSeasonIndex] ?? "")
                          + " \u2014 " + details.episodesLabel(episodeList.count)
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }

                ListView {
                    id: episodeList
                    objectName: "episodeList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    focus: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: details.episodes
                    keyNavigationEnabled: true
                    Keys.onLeftPressed: seasonList.forceActiveFocus()
                    Keys.onUpPressed: (event) => screen.upFrom(episodeList, event)
                    Keys.onReturnPressed: screen.play(details.selectedSeasonIndex, currentIndex, false)
                    Keys.onEnterPressed: screen.play(details.selectedSeasonIndex, currentIndex, false)
                    Keys.onPressed: (event) => event.accepted = ListKeys.move(episodeList, event.key, 76)

                    delegate: EpisodeRow {
                        required property int index
                        objectName: "episode_" + index
                        width: ListView.view.width
                        progress: details.progressRevision >= 0 ? details.progressOf(url) : 0
                        focused: episodeList.activeFocus && index === episodeList.currentIndex
                        showsDivider: index < episodeList.count - 1
                        onTapped: {
                            episodeList.currentIndex = index
                            screen.play(details.selectedSeasonIndex, index, false)
                        }
                    }
                }
            }
        }
    }
}
