import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Stands in for a screen that a later part of the program brings: the section bar, so the built
// sections stay reachable, then the route's path and a way back.
Rectangle {
    id: screen

    property string routePath: ""
    property var routeArgs: ({})


    color: AppTheme.screenBackground

    TopNavBar {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        activeTab: AppRouter.currentTab
        tabAction: function(index) { AppRouter.openTab(index) }
    }

    Column {
        anchors.centerIn: parent
        spacing: 24

        Text {
            objectName: "placeholderPath"
            anchors.horizontalCenter: parent.horizontalCenter
            text: screen.routePath
            color: AppTheme.textSecondary
            font: AppTheme.titleMedium
        }

        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTranslate("AppStrings", "Back")
            onClicked: AppRouter.closeOr("/home")
        }
    }
}
