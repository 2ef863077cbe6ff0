import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velomar

// The side pane of categories of the live and catalogue screens: the screen's fixed entries, then
// the provider's categories, under one keyboard. Its place (currentIndex) counts the entries
// first; Up and Down, Page Up / Page Down, Home and End move it and keep it in sight, Right asks
// for the next pane, Enter (and Space where spaceChooses) chooses. A category is only asked for
// (categoryChosen): the screen checks the parental PIN before showing it.
ColumnLayout {
    id: pane

    // The provider's categories (roles categoryId and categoryName).
    required property var model
    property list<CategoryEntry> entries
    // The entries stay in sight above the scrolling categories; otherwise they scroll with them.
    property bool entriesPinned: false
    // A line under every row; otherwise one line sets the entries apart from the categories.
    property bool rowLines: false
    // The category shown, marked in the list; undefined for none.
    property var selectedId: undefined
    property int currentIndex: 0
    // Takes the keyboard on Up from the first entry; without it Up stops there.
    property Item navigationUp: null
    property bool spaceChooses: false
    property alias tabStop: list.activeFocusOnTab
    // The list's object name, the one the window tests look for.
    property alias listName: list.objectName
    readonly property alias list: list

    signal categoryChosen(string categoryId, string categoryName)
    signal rightRequested()

    spacing: 0

    function move(step) {
        if (step < 0 && pane.currentIndex === 0 && pane.navigationUp) {
            pane.navigationUp.forceActiveFocus()
            return
        }
        const leading = pane.entries.length
        pane.currentIndex = Math.max(0, Math.min(list.count + leading - 1, pane.currentIndex + step))
        if (pane.currentIndex >= leading)
            list.positionViewAtIndex(pane.currentIndex - leading, ListView.Contain)
        else
            list.positionViewAtBeginning()
    }

    function choose(index) {
        if (index < pane.entries.length) {
            pane.entries[index].chosen()
            return
        }
        // A row the list has not made is out of sight, never the keyboard's place.
        const tile = list.itemAtIndex(index - pane.entries.length) as CategoryListTile
        if (tile)
            tile.tapped()
    }

    // The entries and rows reach the pane by id: Qt 6.4 does not create a bound component from a
    // list's header or a Loader, which would make that visible to the linter.
    // qmllint disable unqualified
    Component {
        id: entriesBlock
        Column {
            width: pane.width
            Repeater {
                model: pane.entries.length
                delegate: Column {
                    id: entryRow
                    required property int index
                    readonly property CategoryEntry entry: pane.entries[index]
                    width: pane.width
                    CategoryListTile {
                        objectName: entryRow.entry.name
                        width: parent.width
                        title: entryRow.entry.title
                        count: entryRow.entry.count
                        selected: entryRow.entry.selected
                        focused: list.activeFocus && pane.currentIndex === entryRow.index
                        onTapped: {
                            pane.currentIndex = entryRow.index
                            entryRow.entry.chosen()
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: AppTheme.divider
                        visible: pane.rowLines || entryRow.index === pane.entries.length - 1
                    }
                }
            }
        }
    }

    Loader {
        Layout.fillWidth: true
        active: pane.entriesPinned
        visible: active
        sourceComponent: entriesBlock
    }

    ListView {
        id: list
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: pane.model
        keyNavigationEnabled: false
        header: pane.entriesPinned ? null : entriesBlock

        Keys.onUpPressed: pane.move(-1)
        Keys.onDownPressed: pane.move(1)
        Keys.onPressed: (event) => {
            const to = ListKeys.target(event.key, pane.currentIndex, list.count + pane.entries.length,
                                       ListKeys.page(list.height, 48))
            if (to >= 0) {
                pane.move(to - pane.currentIndex)
                event.accepted = true
            }
        }
        Keys.onRightPressed: pane.rightRequested()
        Keys.onReturnPressed: pane.choose(pane.currentIndex)
        Keys.onEnterPressed: pane.choose(pane.currentIndex)
        Keys.onSpacePressed: (event) => {
            if (pane.spaceChooses)
                pane.choose(pane.currentIndex)
            else
                event.accepted = false
        }

        delegate: CategoryListTile {
            id: row
            required property int index
            required property string categoryId
            required property string categoryName
            objectName: "category_" + categoryId
            width: ListView.view.width
            title: categoryName
            selected: pane.selectedId === categoryId
            focused: list.activeFocus && pane.currentIndex === index + pane.entries.length
            onTapped: {
                pane.currentIndex = row.index + pane.entries.length
                pane.categoryChosen(row.categoryId, row.categoryName)
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.divider
                visible: pane.rowLines && row.index < list.count - 1
            }
        }
    }
    // qmllint enable unqualified
}
