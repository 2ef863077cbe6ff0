import QtQuick
import QtTest
import Velomar

// The category row: title, the count when there is one, the selected look, and taps.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: tileComponent
        CategoryListTile {
            width: 400
            title: "Sports"
        }
    }

    SignalSpy {
        id: tappedSpy
        signalName: "tapped"
    }

    TestCase {
        name: "CategoryListTile"
        when: windowShown

        function part(tile, name) {
            const found = findChild(tile, name)
            verify(found, name)
            return found
        }

        function test_count_data() {
            return [
                { tag: "none", count: undefined, shown: false, text: "" },
                { tag: "zero", count: 0, shown: true, text: "0" },
                { tag: "many", count: 1250, shown: true, text: "1250" }
            ]
        }

        function test_count(data) {
            const tile = createTemporaryObject(tileComponent, root, { count: data.count })
            const count = part(tile, "categoryCount")
            compare(count.visible, data.shown)
            compare(count.text, data.text)
            compare(part(tile, "categoryTitle").text, "Sports")
        }

        function test_selectedLook_data() {
            return [
                { tag: "plain", selected: false },
                { tag: "selected", selected: true }
            ]
        }

        function test_selectedLook(data) {
            const tile = createTemporaryObject(tileComponent, root, { selected: data.selected, count: 3 })
            const title = part(tile, "categoryTitle")
            compare(Qt.colorEqual(title.color, AppTheme.primary), data.selected)
            compare(title.font.bold, data.selected)
            compare(Qt.colorEqual(part(tile, "categoryCount").color, AppTheme.primary), data.selected)
            compare(part(tile, "categoryMarker").visible, data.selected)
        }

        function test_tapEmits() {
            const tile = createTemporaryObject(tileComponent, root)
            tappedSpy.clear()
            tappedSpy.target = tile
            mouseClick(tile)
            compare(tappedSpy.count, 1)
        }
    }
}
