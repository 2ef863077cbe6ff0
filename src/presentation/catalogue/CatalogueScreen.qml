pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velomar

// A browsing screen of movies or series ("/movies", "/series"): the side list ("Resume Watching"
// or "Recently Viewed", "All", the provider's categories), the header (side list and top bar
// toggles, the order menu, the title), the genre chips and the poster grid, paged 300 px before
// its end. The rules are CatalogueScreenController's and the kind's CatalogueBrowser's.
//
// Keyboard: Up and Down move in the side list, Right goes to the grid (Left comes back from its
// first column), Up from the grid's first row reaches the chips and then the header; Enter opens.
Rectangle {
    id: screen

    required property string kind // "movies" or "series"
    readonly property alias catalogue: catalogue
    readonly property CatalogueBrowser browser: catalogue.browser

    color: AppTheme.screenBackground
    focus: true

    CatalogueScreenController {
        id: catalogue
        kind: screen.kind
    }

    PinAccess { id: pinAccess }

    // The first load waits for the first frame, so the screen shows at once.
    Connections {
        id: firstFrame
        target: screen.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            catalogue.open()
            sidePane.list.forceActiveFocus()
        }
    }

    // The grid that held the keyboard when a detail opened takes it back on the return.
    property Item gridBeforeDetail: null

    // Back from a detail screen: the progress bars and the recent list reflect what was watched.
    StackView.onActivated: {
        if (!firstFrame.enabled)
            catalogue.refreshProgress()
        if (gridBeforeDetail && gridBeforeDetail.visible)
            gridBeforeDetail.forceActiveFocus()
        gridBeforeDetail = null
    }

    // The detail's name is what the gate checks (a restricted category's, for its titles).
    function openDetail(detail, name) {
        if (!detail.path)
            return
        screen.gridBeforeDetail = recentGrid.activeFocus ? recentGrid : catalogueGrid.activeFocus ? catalogueGrid : null
        pinAccess.open(detail, detail.name || name)
    }

    function openSearch() {
        AppRouter.push("/search", screen.kind)
    }

    function focusGrid() {
        const grid = catalogue.recentMode ? recentGrid : catalogueGrid
        if (grid.visible && grid.count > 0) {
            if (grid.currentIndex < 0)
                grid.currentIndex = 0
            grid.forceActiveFocus()
        }
    }

    function focusAboveGrid() {
        if (chips.visible)
            chips.forceActiveFocus()
        else
            sortButton.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopNavBar {
            Layout.fillWidth: true
            visible: catalogue.showTopBar
            activeTab: catalogue.isMovies ? 2 : 3
            tabAction: function(index) {
                if (index !== (catalogue.isMovies ? 2 : 3))
                    AppRouter.openTab(index)
            }
            searchAction: function() { screen.openSearch() }
        }

        BusyIndicator {
            objectName: "catalogueLoading"
            Layout.alignment: Qt.AlignCenter
            Layout.fillHeight: true
            visible: screen.browser.isLoading && screen.browser.categories.count === 0
            running: visible
            palette.dark: AppTheme.primary
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !(screen.browser.isLoading && screen.browser.categories.count === 0)
            spacing: 0

            // The side list
            Rectangle {
                objectName: "catalogueSidebar"
                Layout.preferredWidth: screen.width * 0.28
                Layout.fillHeight: true
                visible: catalogue.showSidebar
                color: AppTheme.surface

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    VelomarIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 16
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 56
                        name: catalogue.isMovies ? "movie" : "tv"
                        color: AppTheme.primary
                    }

                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 8
                        Layout.bottomMargin: 12
                        spacing: 8
                        SidebarLink {
                            objectName: "catalogueBack"
                            icon: "arrow_back"
                            label: qsTranslate("AppStrings", "Back")
                            onClicked: AppRouter.go("/home")
                        }
                        SidebarLink {
                            objectName: "catalogueSearch"
                            icon: "search"
                            label: qsTranslate("AppStrings", "Search")
                            onClicked: screen.openSearch()
                        }
                    }

                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }

                    // The recent entry and "All" stay in sight above the scrolling categories.
                    CategoryPane {
                        id: sidePane
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        listName: "catalogueCategories"
                        currentIndex: 1
                        entriesPinned: true
                        rowLines: true
                        spaceChooses: true
                        model: screen.browser.categories
                        selectedId: catalogue.recentMode ? undefined : screen.browser.selectedProviderCategoryId
                        entries: [
                            CategoryEntry {
                                name: "categoryRecent"
                                title: catalogue.isMovies ? qsTranslate("AppStrings", "Resume Watching")
                                                          : qsTranslate("AppStrings", "Recently Viewed")
                                count: catalogue.recentItems.count
                                selected: catalogue.recentMode
                                onChosen: catalogue.recentMode = true
                            },
                            CategoryEntry {
                                name: "categoryAll"
                                title: qsTranslate("AppStrings", "All")
                                selected: !catalogue.recentMode && !screen.browser.hasSelectedCategoryIds
                                onChosen: catalogue.selectAll()
                            }
                        ]
                        onCategoryChosen: (id, name) => pinAccess.check(name, () => catalogue.selectProviderCategory(id, name))
                        onRightRequested: screen.focusGrid()
                    }
                }
            }

            // The main area
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 12
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    CatalogueHeaderButton {
                        objectName: "toggleSidebar"
                        icon: catalogue.showSidebar ? "menu_open" : "menu"
                        onClicked: catalogue.showSidebar = !catalogue.showSidebar
                        KeyNavigation.right: topBarToggle
                        Keys.onDownPressed: screen.focusGrid()
                    }
                    CatalogueHeaderButton {
                        id: topBarToggle
                        objectName: "toggleTopBar"
                        icon: catalogue.showTopBar ? "keyboard_arrow_up" : "keyboard_arrow_down"
                        onClicked: catalogue.showTopBar = !catalogue.showTopBar
                        KeyNavigation.right: sortButton
                        Keys.onDownPressed: screen.focusGrid()
                    }
                    SortMenuButton {
                        id: sortButton
                        objectName: "sortButton"
                        order: screen.browser.sortOrder
                        onChosen: (value) => screen.browser.setSortOrder(value)
                        Keys.onDownPressed: chips.visible ? chips.forceActiveFocus() : screen.focusGrid()
                        Keys.onLeftPressed: topBarToggle.forceActiveFocus()
                    }
                    Text {
                        objectName: "catalogueTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: catalogue.title
                        elide: Text.ElideRight
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.bold: true
                    }
                }

                GenreChipsBar {
                    id: chips
                    objectName: "genreChips"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    visible: catalogue.showsGenres
                    selectedId: screen.browser.selectedMasterGenreId
                    onAllSelected: catalogue.selectAll()
                    onGenreSelected: (genreId) => catalogue.selectMasterGenre(genreId)
                    Keys.onDownPressed: screen.focusGrid()
                    Keys.onUpPressed: sortButton.forceActiveFocus()
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        objectName: "gridLoading"
                        anchors.centerIn: parent
                        visible: !catalogue.recentMode && screen.browser.isLoading
                        running: visible
                        palette.dark: AppTheme.primary
                    }

                    Text {
                        objectName: "noData"
                        anchors.centerIn: parent
                        visible: catalogue.recentMode ? catalogue.recentItems.count === 0
                                                      : !screen.browser.isLoading && screen.browser.items.count === 0
                        text: qsTranslate("AppStrings", "No data available")
                        color: AppTheme.textSecondary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                    }

                    CatalogueGrid {
                        id: catalogueGrid
                        objectName: "catalogueGrid"
                        anchors.fill: parent
                        visible: !catalogue.recentMode && !screen.browser.isLoading && count > 0
                        model: screen.browser.items
                        columns: catalogue.columnsFor(screen.Window.width, catalogue.showSidebar,
                                                      SettingsProvider.deviceType)
                        isMovie: catalogue.isMovies
                        controller: catalogue
                        onLeaveLeft: catalogue.showSidebar ? sidePane.list.forceActiveFocus() : undefined
                        onLeaveUp: screen.focusAboveGrid()
                        onOpened: (row, record, name) => screen.openDetail(catalogue.cardDetail(record), name)
                        onNearEnd: screen.browser.loadNextPage()
                    }

                    // The next page is on its way.
                    BusyIndicator {
                        objectName: "pageLoading"
                        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 8 }
                        width: 36
                        height: 36
                        visible: !catalogue.recentMode && screen.browser.isLoadingMore
                        running: visible
                        palette.dark: AppTheme.primary
                    }

                    CatalogueGrid {
                        id: recentGrid
                        objectName: "recentGrid"
                        anchors.fill: parent
                        visible: catalogue.recentMode && count > 0
                        model: catalogue.recentItems
                        columns: catalogueGrid.columns
                        isMovie: catalogue.isMovies
                        controller: catalogue
                        onLeaveLeft: catalogue.showSidebar ? sidePane.list.forceActiveFocus() : undefined
                        onLeaveUp: sortButton.forceActiveFocus()
                        onOpened: (row, record, name) => screen.openDetail(catalogue.recentDetail(row), name)
                    }
                }
            }
        }
    }
}
