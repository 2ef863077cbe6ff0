pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The poster grid of a browsing screen: `columns` cells across, 12 px apart, each 0.7 as wide as
// it is high; a card per row of the model (roles name, imageUrl, streamUrl, record), its progress
// from the controller. Arrows move the focus (the view keeps it in sight), Enter opens; leaving
// by the left or top edge is the screen's to handle.
GridView {
    id: grid

    required property int columns
    required property bool isMovie
    required property CatalogueScreenController controller
    signal opened(int row, var record, string name)
    signal leaveLeft()
    signal leaveUp()
    signal nearEnd() // within 300 px of the end

    readonly property real gap: 12

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    cellWidth: Math.floor(width / Math.max(1, columns))
    cellHeight: (cellWidth - gap) / 0.7 + gap
    reuseItems: true
    keyNavigationEnabled: true
    currentIndex: -1
    ScrollBar.vertical: ScrollBar {}

    function checkEnd() {
        if (count > 0 && contentY + height >= contentHeight - 300)
            grid.nearEnd()
    }
    onContentYChanged: checkEnd()
    onContentHeightChanged: checkEnd()
    onCurrentIndexChanged: {
        if (currentIndex >= 0)
            positionViewAtIndex(currentIndex, GridView.Contain)
    }

    Keys.onPressed: (event) => event.accepted = ListKeys.move(grid, event.key)
    Keys.onLeftPressed: (event) => {
        if (currentIndex % columns === 0)
            grid.leaveLeft()
        else
            event.accepted = false
    }
    Keys.onUpPressed: (event) => {
        if (currentIndex < columns)
            grid.leaveUp()
        else
            event.accepted = false
    }

    delegate: FocusScope {
        id: cell
        required property int index
        required property string name
        required property string imageUrl
        required property string streamUrl
        required property real rating
        required property var record

        width: grid.cellWidth
        height: grid.cellHeight

        MovieCard {
            objectName: "card_" + cell.index
            // Half a gap on each side: a focused card grows a little and must not touch the edge.
            anchors { fill: parent; margins: grid.gap / 2 }
            focus: true
            title: cell.name
            imageUrl: cell.imageUrl
            isMovie: grid.isMovie
            // progressRevision: re-read after a return from the player or the detail screen.
            progress: grid.controller.progressRevision >= 0 ? grid.controller.progressOf(cell.streamUrl) : 0
            restricted: grid.controller.isRestricted(cell.record)
            providerRating: cell.rating
            onTapped: {
                grid.currentIndex = cell.index
                grid.opened(cell.index, cell.record, cell.name)
            }
        }
    }
}
