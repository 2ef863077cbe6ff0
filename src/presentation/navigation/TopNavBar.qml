pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velomar

// The bar across the top of the section screens: four tabs, a search box and the logo. The screen
// decides where a tab leads (tabAction); the search box runs searchAction when the screen gives
// one, else opens the search screen without a filter; the logo goes to the home screen.
Item {
    id: bar

    required property int activeTab          // 0 Home, 1 Live, 2 Movies, 3 Series; -1 none
    required property var tabAction          // function(index)
    property var searchAction: null          // function(), optional

    readonly property var tabs: ["Home", "Live", "Movies", "Series"]

    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 16; rightMargin: 16; topMargin: 12; bottomMargin: 12 }
        spacing: 0

        Repeater {
            model: bar.tabs
            delegate: Row {
                id: tab
                required property int index
                required property string modelData
                spacing: 0

                Text {
                    objectName: "navTab" + tab.index
                    text: qsTranslate("AppStrings", tab.modelData)
                    color: tab.index === bar.activeTab ? AppTheme.primary : AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: tab.index === bar.activeTab ? Font.Bold : Font.Normal
                    padding: 6
                    TapHandler { onTapped: bar.tabAction.call(bar, tab.index) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
                Text {
                    visible: tab.index < bar.tabs.length - 1
                    text: "|"
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    padding: 6
                }
            }
        }

        Item { Layout.fillWidth: true }

        Rectangle {
            objectName: "navSearch"
            implicitWidth: 200
            implicitHeight: 36
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: AppTheme.searchOutline

            VelomarIcon {
                name: "search"
                color: AppTheme.textSecondary
                width: 20
                height: 20
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            }
            TapHandler {
                onTapped: bar.searchAction ? bar.searchAction.call(bar) : AppRouter.push("/search")
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }

        Item { implicitWidth: 16 }

        Text {
            objectName: "navLogo"
            text: "VELOMAR TV"
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            font.letterSpacing: 1
            TapHandler { onTapped: AppRouter.go("/home") }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
