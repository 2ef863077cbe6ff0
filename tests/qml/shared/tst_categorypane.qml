pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Velomar

// The category pane of the live and catalogue screens: the keyboard's place over the entries and
// the categories, what Enter, Space and taps choose, and the hand-over to the neighbours.
Item {
    id: root
    width: 300
    height: 260

    property var chosen: [] // "entry:<index>" or "category:<id>:<name>", in order

    ListModel {
        id: categories
        Component.onCompleted: {
            const names = ["Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven"]
            for (let i = 0; i < names.length; ++i)
                append({ categoryId: "c" + i, categoryName: names[i] })
        }
    }

    TextInput { id: above; width: 100; height: 20 }

    Component {
        id: paneComponent
        CategoryPane {
            width: 300
            height: 200
            y: 40
            model: categories
            entries: [
                CategoryEntry {
                    name: "entryAll"
                    title: "All"
                    onChosen: root.chosen = root.chosen.concat(["entry:0"])
                },
                CategoryEntry {
                    name: "entryFavorite"
                    title: "Favorite"
                    count: 3
                    selected: true
                    onChosen: root.chosen = root.chosen.concat(["entry:1"])
                }
            ]
            onCategoryChosen: (id, name) => { root.chosen = root.chosen.concat(["category:" + id + ":" + name]) }
        }
    }

    SignalSpy { id: rightSpy; signalName: "rightRequested" }

    TestCase {
        name: "CategoryPane"
        when: windowShown

        function init() {
            root.chosen = []
            rightSpy.clear()
        }

        function focusedPane(properties) {
            const pane = createTemporaryObject(paneComponent, root, properties)
            verify(pane)
            pane.list.forceActiveFocus()
            verify(pane.list.activeFocus)
            return pane
        }

        function tile(pane, name) {
            let found = null
            tryVerify(() => { found = findChild(pane, name); return found !== null }, 2000, name)
            return found
        }

        // Ten places: the two entries, then the eight categories. A page is the rows of 48 px
        // that fit in the list (the entries pinned above it take their room from it).
        function test_keysMoveThePlace_data() {
            return [
                { tag: "down from the first entry", pinned: false, from: 0, keys: [Qt.Key_Down], to: 1 },
                { tag: "down from the last entry reaches the first category", pinned: false, from: 1, keys: [Qt.Key_Down], to: 2 },
                { tag: "down stops at the last category", pinned: false, from: 9, keys: [Qt.Key_Down], to: 9 },
                { tag: "up stops at the first entry without a neighbour", pinned: false, from: 0, keys: [Qt.Key_Up], to: 0 },
                { tag: "end", pinned: false, from: 0, keys: [Qt.Key_End], to: 9 },
                { tag: "home", pinned: false, from: 7, keys: [Qt.Key_Home], to: 0 },
                { tag: "page down, entries scrolling", pinned: false, from: 0, keys: [Qt.Key_PageDown], to: 4 },
                { tag: "page down, entries pinned", pinned: true, from: 0, keys: [Qt.Key_PageDown], to: 2 },
                { tag: "page up stops at the first entry", pinned: false, from: 3, keys: [Qt.Key_PageUp], to: 0 },
                { tag: "down and up", pinned: true, from: 1, keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], to: 2 }
            ]
        }

        function test_keysMoveThePlace(data) {
            const pane = focusedPane({ entriesPinned: data.pinned, currentIndex: data.from })
            for (const key of data.keys)
                keyClick(key)
            compare(pane.currentIndex, data.to)
            // The place is in sight and marked, on its tile alone.
            const name = data.to < 2 ? ["entryAll", "entryFavorite"][data.to] : "category_c" + (data.to - 2)
            verify(findChild(tile(pane, name), "categoryFocus").visible, name)
            compare(root.chosen, [])
        }

        function test_upFromTheTopHandsOver() {
            const pane = focusedPane({ navigationUp: above, currentIndex: 1 })
            keyClick(Qt.Key_Up)
            verify(pane.list.activeFocus)
            keyClick(Qt.Key_Up)
            verify(above.activeFocus)
            compare(pane.currentIndex, 0)
        }

        function test_rightAsksForTheNextPane() {
            const pane = focusedPane({})
            rightSpy.target = pane
            keyClick(Qt.Key_Right)
            compare(rightSpy.count, 1)
            compare(pane.currentIndex, 0)
        }

        function test_keysChoose_data() {
            return [
                { tag: "enter on an entry", at: 1, key: Qt.Key_Return, space: false, chosen: ["entry:1"] },
                { tag: "keypad enter on a category", at: 4, key: Qt.Key_Enter, space: false, chosen: ["category:c2:Two"] },
                { tag: "space where it chooses", at: 9, key: Qt.Key_Space, space: true, chosen: ["category:c7:Seven"] },
                { tag: "space elsewhere is left to the screen", at: 0, key: Qt.Key_Space, space: false, chosen: [] }
            ]
        }

        function test_keysChoose(data) {
            const pane = focusedPane({ spaceChooses: data.space })
            for (let i = 0; i < data.at; ++i)
                keyClick(Qt.Key_Down)
            keyClick(data.key)
            compare(root.chosen, data.chosen)
            compare(pane.currentIndex, data.at)
        }

        function test_tapsChooseAndMoveThePlace_data() {
            return [
                { tag: "entry, scrolling", pinned: false, name: "entryAll", index: 0, chosen: "entry:0" },
                { tag: "entry, pinned", pinned: true, name: "entryFavorite", index: 1, chosen: "entry:1" },
                { tag: "category", pinned: true, name: "category_c1", index: 3, chosen: "category:c1:One" }
            ]
        }

        function test_tapsChooseAndMoveThePlace(data) {
            const pane = focusedPane({ entriesPinned: data.pinned, currentIndex: 5 })
            mouseClick(tile(pane, data.name))
            compare(root.chosen, [data.chosen])
            compare(pane.currentIndex, data.index)
        }

        // The entries say what they show; the pane marks the selected category.
        function test_entriesAndSelection() {
            const pane = createTemporaryObject(paneComponent, root, { selectedId: "c3" })
            const favorite = tile(pane, "entryFavorite")
            compare(favorite.title, "Favorite")
            compare(favorite.count, 3)
            verify(favorite.selected)
            verify(!tile(pane, "entryAll").selected)
            verify(tile(pane, "category_c3").selected)
            verify(!tile(pane, "category_c2").selected)
            pane.selectedId = undefined
            verify(!tile(pane, "category_c3").selected)
        }

        // Pinned entries stay in sight when the categories scroll; otherwise they scroll away.
        function test_pinnedEntriesStay_data() {
            return [
                { tag: "pinned", pinned: true, stays: true },
                { tag: "scrolling", pinned: false, stays: false }
            ]
        }

        function test_pinnedEntriesStay(data) {
            const pane = focusedPane({ entriesPinned: data.pinned })
            const entry = tile(pane, "entryAll")
            const before = entry.mapToItem(root, 0, 0).y
            keyClick(Qt.Key_End)
            tryCompare(pane.list, "moving", false)
            compare(entry.mapToItem(root, 0, 0).y === before, data.stays)
        }
    }
}
