import QtQuick
import QtQuick.Controls.Basic
import Velomar

// A category row of the section screens: title, optional count at the right, selected look (red
// bar at the left, faint red fill, bold red title).
Rectangle {
    id: tile

    required property string title
    property var count: undefined       // a number, or undefined for none
    property bool selected: false
    property bool focused: false        // the keyboard's place in the list
    signal tapped()

    implicitHeight: 44
    color: selected ? AppTheme.primary12 : (hover.hovered ? AppTheme.glass04 : "transparent")

    Rectangle {
        objectName: "categoryMarker"
        visible: tile.selected
        width: 4
        height: parent.height
        color: AppTheme.primary
    }

    Text {
        id: titleText
        objectName: "categoryTitle"
        anchors { left: parent.left; leftMargin: 16; right: countText.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: tile.title
        elide: Text.ElideRight
        color: tile.selected ? AppTheme.primary : AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.bold: tile.selected
    }

    Text {
        id: countText
        objectName: "categoryCount"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        visible: tile.count !== undefined
        width: visible ? implicitWidth : 0
        text: tile.count !== undefined ? String(tile.count) : ""
        color: tile.selected ? AppTheme.primary : AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }

    Rectangle {
        objectName: "categoryFocus"
        anchors.fill: parent
        visible: tile.focused
        color: "transparent"
        border.width: 2
        border.color: AppTheme.primary
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: tile.tapped() }
    // A name cut short shows whole under the pointer.
    ToolTip.visible: hover.hovered && titleText.truncated
    ToolTip.text: tile.title
    ToolTip.delay: 500
}
