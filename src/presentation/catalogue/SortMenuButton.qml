pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// "Order by …" in a red-outlined box; its menu offers the three orders. Enter or Space opens it.
Rectangle {
    id: sort

    required property string order // "added", "name" or "rating"
    signal chosen(string order)

    readonly property var orders: ["added", "name", "rating"]

    function label(value) {
        return qsTranslate("AppStrings", "Order by " + value)
    }

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36
    radius: 8
    color: activeFocus || hover.hovered ? AppTheme.primary12 : "transparent"
    border.width: activeFocus ? 2 : 1
    border.color: AppTheme.primary
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            menu.open()
            event.accepted = true
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: sort.label(sort.order)
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: "arrow_drop_down"
            color: "white"
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: menu.open() }

    Menu {
        id: menu
        objectName: "sortMenu"
        y: sort.height + 4
        onOpened: currentIndex = sort.orders.indexOf(sort.order)
        onClosed: sort.forceActiveFocus()

        Repeater {
            model: sort.orders
            MenuItem {
                required property string modelData
                objectName: "sort_" + modelData
                text: sort.label(modelData)
                onTriggered: sort.chosen(modelData)
            }
        }
    }
}
