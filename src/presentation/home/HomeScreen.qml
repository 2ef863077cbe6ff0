pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Velomar

// Route "/home": the start page. The featured movies one after another over their backdrops, the
// navigation blocks, refresh and settings, and the account's expiry; HomeProvider holds the rules.
// Keyboard: Left and Right move the hero; Up and Down go from the hero's buttons to the blocks and
// back, Left and Right along the blocks; Tab walks everything; Enter opens. The system back action
// closes the application.
Rectangle {
    id: screen

    property var routeArgs: ({})
    readonly property bool hasLoader: HomeProvider.isLoading && !HomeProvider.loaded

    color: "black"
    focus: true
    // The height of a one-line message across the bottom.
    readonly property real messageBarRoom: 48

    PinAccess { id: pinAccess }

    Component.onCompleted: HomeProvider.loadHomeData()
    Component.onDestruction: HomeProvider.dispose()

    // The home screen is the bottom of the stack: back asks before leaving the application (one
    // press too many must not end the evening). The window's close button and Ctrl+Q quit at once.
    function handleBack() {
        quitDialog.open()
        return true
    }

    VelomarDialog {
        id: quitDialog
        objectName: "quitDialog"
        title: qsTranslate("AppStrings", "Quit Velomar TV?")
        confirmLabel: qsTranslate("AppStrings", "Quit")
        cancelLabel: qsTranslate("AppStrings", "Cancel")
        onConfirm: Qt.quit()
        onOpened: quitText.forceActiveFocus()
        onClosed: screen.focusStart()

        Text {
            id: quitText
            objectName: "quitText"
            width: 320
            focus: true
            text: qsTranslate("AppStrings", "Enter quits, Escape stays.")
            color: AppTheme.textPrimary
            font: AppTheme.bodyLarge
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Keys.onReturnPressed: quitDialog.confirm()
            Keys.onEnterPressed: quitDialog.confirm()
        }
    }

    function openHero(target) {
        pinAccess.open(target, HomeProvider.heroName)
    }

    // The first thing to press: the hero's "Watch Now", else the first block.
    function focusStart() {
        if (featured.visible)
            featured.focusButtons()
        else
            liveBlock.forceActiveFocus()
    }
    function focusHero() {
        if (featured.visible)
            featured.focusLast()
    }
    onHasLoaderChanged: if (!hasLoader) focusStart()
    StackView.onActivated: focusStart()
    Connections {
        target: featured
        function onVisibleChanged() {
            if (featured.visible && !screen.hasLoader && liveBlock.activeFocus)
                screen.focusStart()
        }
    }

    function refresh() {
        MessageBar.hide()
        HomeProvider.refresh()
    }

    Connections {
        target: HomeProvider
        function onRefreshFinished(succeeded, message) {
            MessageBar.show(message, succeeded ? AppTheme.success : AppTheme.primary, succeeded ? 2000 : 6000)
        }
        function onLoadFailed(message) {
            MessageBar.show(message, AppTheme.primary, 6000)
        }
    }

    Keys.onLeftPressed: HomeProvider.goPrevious()
    Keys.onRightPressed: HomeProvider.goNext()

    // While the first load runs: the logo and a ring.
    Column {
        objectName: "homeLoader"
        anchors.centerIn: parent
        spacing: 24
        visible: screen.hasLoader

        HomeLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 44
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            running: parent.visible
            palette.dark: AppTheme.primary
        }
    }

    Item {
        id: content
        objectName: "homeContent"
        anchors.fill: parent
        visible: !screen.hasLoader
        opacity: 0

        onVisibleChanged: if (visible) fadeIn.restart()
        Component.onCompleted: if (visible) fadeIn.restart()
        NumberAnimation {
            id: fadeIn
            target: content
            property: "opacity"
            from: 0
            to: 1
            duration: 900
            easing.type: Easing.InQuad
        }

        // The fallback background, under the hero's picture.
        Shape {
            objectName: "fallbackBackground"
            anchors.fill: parent
            ShapePath {
                strokeWidth: 0
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: content.width / 2 * 1.3
                    centerY: content.height / 2 * 0.8
                    focalX: centerX
                    focalY: centerY
                    centerRadius: Math.min(content.width, content.height) * 1.5
                    GradientStop { position: 0.0; color: AppTheme.homeBackdropCentre }
                    GradientStop { position: 0.5; color: AppTheme.homeBackdropMiddle }
                    GradientStop { position: 1.0; color: "black" }
                }
                PathLine { x: content.width; y: 0 }
                PathLine { x: content.width; y: content.height }
                PathLine { x: 0; y: content.height }
                PathLine { x: 0; y: 0 }
            }
        }

        TmdbImage {
            id: backdrop
            objectName: "heroBackdrop"
            anchors.fill: parent
            visible: HomeProvider.hasHero
            plain: true
            title: HomeProvider.heroName
            fallbackUrl: HomeProvider.heroBackdrop
            isMovie: true
            isBackdrop: true
            showsRating: true
        }

        // Readability: darker towards the left and towards the bottom.
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: AppTheme.scrim85 }
                GradientStop { position: 0.55; color: AppTheme.scrim30 }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.45; color: "transparent" }
                GradientStop { position: 1.0; color: AppTheme.scrim92 }
            }
        }

        // Horizontal swipes move the hero.
        DragHandler {
            target: null
            yAxis.enabled: false
            onActiveChanged: if (!active) HomeProvider.swiped(centroid.velocity.x)
        }

        HomeLogo {
            objectName: "homeLogo"
            anchors { top: parent.top; right: parent.right; margins: 24 }
            size: 25
            TapHandler { onTapped: AppRouter.go("/home") }
        }

        FeaturedInfo {
            id: featured
            objectName: "featuredInfo"
            visible: HomeProvider.hasHero
            anchors { left: parent.left; leftMargin: 48; bottom: navRow.top; bottomMargin: Math.max(24, screen.height * 0.08) }
            width: screen.width / 2
            name: HomeProvider.heroName
            genres: HomeProvider.heroGenres
            // The metadata rating replaces the catalogue's once it is known.
            rating: backdrop.rating > 0 ? backdrop.rating : HomeProvider.heroRating
            count: HomeProvider.featuredCount
            index: HomeProvider.heroIndex
            onWatch: screen.openHero(HomeProvider.heroWatch())
            onDetails: screen.openHero(HomeProvider.heroDetail())
            onSelect: (index) => HomeProvider.setHeroIndex(index)
            downTarget: liveBlock
        }

        Row {
            id: navRow
            objectName: "navBlocks"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: expiry.top; bottomMargin: 14 }
            spacing: Math.min(28, screen.width / 40)

            NavBlock {
                id: liveBlock
                objectName: "navBlockLive"
                icon: "live_tv"
                label: qsTranslate("AppStrings", "Live")
                onActivated: AppRouter.push("/live")
                KeyNavigation.right: moviesBlock
                Keys.onUpPressed: screen.focusHero()
            }
            NavBlock {
                id: moviesBlock
                objectName: "navBlockMovies"
                icon: "movie"
                label: qsTranslate("AppStrings", "Movies")
                onActivated: AppRouter.push("/movies")
                KeyNavigation.left: liveBlock
                KeyNavigation.right: seriesBlock
                Keys.onUpPressed: screen.focusHero()
            }
            NavBlock {
                id: seriesBlock
                objectName: "navBlockSeries"
                icon: "tv"
                label: qsTranslate("AppStrings", "Series")
                onActivated: AppRouter.push("/series")
                KeyNavigation.left: moviesBlock
                KeyNavigation.right: searchBlock
                Keys.onUpPressed: screen.focusHero()
            }
            NavBlock {
                id: searchBlock
                objectName: "navBlockSearch"
                icon: "search"
                label: qsTranslate("AppStrings", "Search")
                onActivated: AppRouter.push("/search")
                KeyNavigation.left: seriesBlock
                KeyNavigation.right: favoritesBlock
                Keys.onUpPressed: screen.focusHero()
            }
            NavBlock {
                id: favoritesBlock
                objectName: "navBlockFavorites"
                icon: "favorite"
                label: qsTranslate("AppStrings", "Favorite")
                onActivated: AppRouter.push("/favorites")
                KeyNavigation.left: searchBlock
                KeyNavigation.right: refreshButton
                Keys.onUpPressed: screen.focusHero()
            }
            Column {
                spacing: 8
                anchors.top: parent.top
                anchors.topMargin: 2

                HomeIconButton {
                    id: refreshButton
                    objectName: "homeRefresh"
                    icon: "refresh"
                    enabled: !HomeProvider.isRefreshing
                    onActivated: screen.refresh()
                    KeyNavigation.left: favoritesBlock
                    KeyNavigation.down: settingsButton
                }
                HomeIconButton {
                    id: settingsButton
                    objectName: "homeSettings"
                    icon: "settings"
                    onActivated: AppRouter.push("/settings")
                    KeyNavigation.left: favoritesBlock
                    KeyNavigation.up: refreshButton
                }
            }
        }

        Text {
            id: expiry
            objectName: "homeExpiry"
            // A message across the bottom (the refresh's result) lifts the blocks above it rather
            // than cover their labels.
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom
                      bottomMargin: MessageBar.shown && !MessageBar.floating ? 14 + screen.messageBarRoom : 14 }
            Behavior on anchors.bottomMargin { NumberAnimation { duration: 200 } }
            text: qsTranslate("AppStrings", "Expires") + ": " + HomeProvider.expiryDate
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }

        // The refresh under way: which list, and how far over all the steps.
        Rectangle {
            objectName: "refreshBar"
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 24 }
            width: 300
            height: refreshColumn.implicitHeight + 20
            radius: 10
            color: AppTheme.primary
            visible: HomeProvider.isRefreshing

            Column {
                id: refreshColumn
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
                spacing: 6

                Text {
                    width: parent.width
                    text: qsTranslate("AppStrings", "Refreshing data... please wait")
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "refreshStep"
                    width: parent.width
                    text: HomeProvider.refreshStep
                    visible: text !== ""
                    color: AppTheme.textSoft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                Rectangle {
                    width: parent.width
                    height: 4
                    radius: 2
                    color: AppTheme.glass30

                    Rectangle {
                        objectName: "refreshProgress"
                        height: parent.height
                        radius: 2
                        color: "white"
                        width: HomeProvider.refreshTotal > 0
                               ? parent.width * HomeProvider.refreshDone / HomeProvider.refreshTotal : 0
                        Behavior on width { NumberAnimation { duration: 250 } }
                    }
                }
                DialogButton {
                    id: cancelRefresh
                    objectName: "refreshCancel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: qsTranslate("AppStrings", "Cancel")
                    outlined: true
                    onClicked: HomeProvider.cancelRefresh()
                    Keys.onEscapePressed: HomeProvider.cancelRefresh()
                }
            }
            // The refresh button is disabled meanwhile: the keyboard goes to Cancel, and back.
            onVisibleChanged: {
                if (visible && refreshButton.focus)
                    cancelRefresh.forceActiveFocus()
                else if (!visible && cancelRefresh.focus)
                    refreshButton.forceActiveFocus()
            }
        }
    }
}
