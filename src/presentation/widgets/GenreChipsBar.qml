pragma ComponentBehavior: Bound
import QtQuick
import Velomar

// The row of master-genre chips above the movies and series grids: "All", then each master genre,
// names translated. Left and Right move between chips, Enter selects.
ListView {
    id: bar

    property string selectedId: "" // "" : no master genre, "All" is selected
    signal allSelected()
    signal genreSelected(string genreId)

    orientation: ListView.Horizontal
    spacing: 8
    implicitHeight: 44
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: true
    highlightFollowsCurrentItem: false
    leftMargin: 4
    rightMargin: 4

    model: MasterGenreList {}

    delegate: Item {
        id: slot
        required property string genreId
        required property string name
        required property int index
        width: chip.width
        height: bar.height

        GenreChip {
            id: chip
            objectName: "chip_" + (slot.genreId === "" ? "all" : slot.genreId)
            anchors.verticalCenter: parent.verticalCenter
            label: qsTranslate("AppStrings", slot.name)
            isSelected: bar.selectedId === slot.genreId
            focus: slot.ListView.isCurrentItem
            onTapped: {
                bar.currentIndex = slot.index
                if (slot.genreId === "")
                    bar.allSelected()
                else
                    bar.genreSelected(slot.genreId)
            }
        }
    }
}
