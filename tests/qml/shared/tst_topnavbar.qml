import QtQuick
import QtTest
import Velomar

// The top bar: the active tab is marked, a tab tap goes to the screen's tab action, the search box
// to the screen's search action or else the search screen, the logo home.
Item {
    id: root
    width: 1000
    height: 200

    property var tapped: []
    property int searches: 0

    Component {
        id: barComponent
        TopNavBar {
            width: 1000
            activeTab: 1
            tabAction: (index) => { root.tapped = root.tapped.concat([index]) }
        }
    }

    TestCase {
        name: "TopNavBar"
        when: windowShown

        function init() {
            root.tapped = []
            root.searches = 0
        }

        function item(bar, name) {
            const found = findChild(bar, name)
            verify(found, name)
            return found
        }

        function test_activeTabMarked() {
            const bar = createTemporaryObject(barComponent, root)
            for (let i = 0; i < 4; ++i) {
                const tab = item(bar, "navTab" + i)
                compare(tab.font.weight === Font.Bold, i === 1, "tab " + i)
                compare(Qt.colorEqual(tab.color, AppTheme.primary), i === 1, "tab " + i)
            }
            bar.activeTab = 3
            verify(Qt.colorEqual(item(bar, "navTab3").color, AppTheme.primary))
            verify(!Qt.colorEqual(item(bar, "navTab1").color, AppTheme.primary))
        }

        function test_tabTapsReachTheAction() {
            const bar = createTemporaryObject(barComponent, root)
            mouseClick(item(bar, "navTab2"))
            mouseClick(item(bar, "navTab0"))
            compare(root.tapped, [2, 0])
        }

        function test_searchAndLogo() {
            const bar = createTemporaryObject(barComponent, root, {
                searchAction: () => { root.searches += 1 }
            })
            const before = AppRouter.currentPath
            mouseClick(item(bar, "navSearch"))
            compare(root.searches, 1)
            compare(AppRouter.currentPath, before)

            const plain = createTemporaryObject(barComponent, root)
            mouseClick(item(plain, "navSearch"))
            compare(AppRouter.currentPath, "/search")
            mouseClick(item(plain, "navLogo"))
            compare(AppRouter.currentPath, "/home")
            compare(root.tapped, [])
        }
    }
}
