pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as GE
import Velomar

// Route "/movie_detail": the movie over its backdrop, its poster and rating, what the server and
// the metadata know of it, and the actions (trailer, watch, favorite, back). The merge and the
// actions are MovieDetailController's. Focus starts on "Watch Now"; arrows move between the
// buttons, Up reaches the top bar, Escape goes back.
Rectangle {
    id: screen

    property var routeArgs: ({})
    readonly property alias details: details

    color: AppTheme.detailBackground
    focus: true

    MovieDetailController {
        id: details
        routeArgs: screen.routeArgs
    }

    Component.onCompleted: {
        details.open()
        watchNow.forceActiveFocus()
    }
    Component.onDestruction: details.close()
    StackView.onActivated: watchNow.forceActiveFocus()
    Keys.onEscapePressed: details.goBack()

    TmdbImage {
        id: backdrop
        objectName: "detailBackdrop"
        anchors.fill: parent
        visible: !failed
        title: details.name
        fallbackUrl: details.streamIcon
        isMovie: true
        isBackdrop: true
    }

    // Readable text over any picture: dark from the left and from the bottom.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: AppTheme.scrim92 }
            GradientStop { position: 0.6; color: AppTheme.scrim55 }
            GradientStop { position: 1.0; color: AppTheme.scrim20 }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.scrim50 }
            GradientStop { position: 0.35; color: "transparent" }
            GradientStop { position: 1.0; color: AppTheme.scrim85 }
        }
    }

    RowLayout {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12

        CatalogueHeaderButton {
            id: backButton
            objectName: "detailBack"
            icon: "arrow_back"
            onClicked: details.goBack()
            KeyNavigation.right: favoriteButton
            Keys.onDownPressed: watchNow.forceActiveFocus()
        }
        Text {
            text: "VELOMAR TV"
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            font.letterSpacing: 2
        }
        Item { Layout.fillWidth: true }
        CatalogueHeaderButton {
            id: favoriteButton
            objectName: "detailFavorite"
            icon: details.isFavorite ? "favorite" : "favorite_border"
            iconColor: details.isFavorite ? AppTheme.primary : "white"
            onClicked: details.toggleFavorite()
            KeyNavigation.left: backButton
            KeyNavigation.right: skipButton
            Keys.onDownPressed: watchNow.forceActiveFocus()
        }
        CatalogueHeaderButton {
            id: skipButton
            objectName: "detailSkip"
            icon: "skip_next"
            onClicked: details.goBack()
            KeyNavigation.left: favoriteButton
            Keys.onDownPressed: watchNow.forceActiveFocus()
        }
    }

    RowLayout {
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
        anchors.margins: 32
        spacing: 32

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 12

            Item {
                Layout.preferredWidth: screen.width * 0.18
                Layout.preferredHeight: Layout.preferredWidth * 1.5

                TmdbImage {
                    id: poster
                    objectName: "detailPoster"
                    anchors.fill: parent
                    title: details.name
                    fallbackUrl: details.streamIcon
                    isMovie: true
                    layer.enabled: true
                    layer.effect: GE.OpacityMask { maskSource: posterMask }
                }
                Rectangle {
                    id: posterMask
                    anchors.fill: parent
                    radius: 12
                    visible: false
                }
            }

            Rectangle {
                objectName: "detailRating"
                visible: details.rating > 0
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: ratingRow.implicitWidth + 20
                implicitHeight: 32
                radius: 16
                color: AppTheme.ratingFill
                border.width: 1
                border.color: AppTheme.rating

                Row {
                    id: ratingRow
                    anchors.centerIn: parent
                    spacing: 6
                    VelomarIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        name: "star"
                        color: AppTheme.rating
                    }
                    Text {
                        objectName: "detailRatingText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: details.rating.toFixed(1) + (details.hasRatingSource ? " / 10" : "")
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
            }
        }

        Flickable {
            id: info
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: infoColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: infoColumn
                width: info.width
                spacing: 16

                Text {
                    objectName: "detailTitle"
                    Layout.fillWidth: true
                    text: details.name
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 34
                    font.bold: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    InfoChip {
                        objectName: "chipDirector"
                        visible: details.director !== ""
                        icon: "person"
                        text: qsTranslate("AppStrings", "Director") + ": " + details.director
                    }
                    InfoChip {
                        objectName: "chipDate"
                        visible: details.releaseDate !== ""
                        icon: "event"
                        text: details.releaseDate
                    }
                    InfoChip {
                        objectName: "chipDuration"
                        visible: details.duration !== ""
                        icon: "schedule"
                        text: details.duration
                    }
                    InfoChip {
                        objectName: "chipGenre"
                        visible: details.genre !== ""
                        icon: "movie"
                        text: details.genre
                    }
                    InfoChip {
                        objectName: "chipFormat"
                        visible: details.format !== ""
                        icon: "hd"
                        text: details.format
                    }
                }

                Row {
                    Layout.fillWidth: true
                    visible: details.cast !== ""
                    spacing: 8
                    VelomarIcon {
                        width: 20
                        height: 20
                        name: "people"
                        color: AppTheme.primary
                    }
                    Text {
                        objectName: "detailCast"
                        width: parent.width - 28
                        text: qsTranslate("AppStrings", "Cast") + ": " + details.cast
                        color: AppTheme.textSecondary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }

                Text {
                    objectName: "detailPlot"
                    Layout.fillWidth: true
                    visible: details.plot !== ""
                    text: details.plot
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    lineHeight: 1.3
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }

                Row {
                    spacing: 16
                    Layout.topMargin: 8

                    RedGradientButton {
                        id: trailerButton
                        objectName: "watchTrailer"
                        visible: details.trailer !== ""
                        outlined: true
                        iconName: "play_circle_outline"
                        label: qsTranslate("AppStrings", "Watch Trailer")
                        width: 180
                        height: 48
                        onClicked: details.openTrailer()
                        KeyNavigation.right: watchNow
                        Keys.onUpPressed: favoriteButton.forceActiveFocus()
                    }
                    RedGradientButton {
                        id: watchNow
                        objectName: "watchNow"
                        iconName: "play"
                        label: qsTranslate("AppStrings", "Watch Now")
                        width: 170
                        height: 48
                        onClicked: details.watchNow()
                        KeyNavigation.left: trailerButton.visible ? trailerButton : null
                        Keys.onUpPressed: favoriteButton.forceActiveFocus()
                    }
                }
            }
        }
    }
}
