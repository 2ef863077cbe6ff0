import QtQuick
import QtTest
import Velomar

// The parental gate: open names pass at once; restricted ones wait for the right PIN, typed into the
// focused field and confirmed with Enter; a wrong PIN or Escape runs nothing.
Item {
    id: root
    width: 800
    height: 600

    property int allowedCalls: 0

    PinAccess {
        id: access
        anchors.fill: parent
    }

    TestCase {
        name: "PinAccess"
        when: windowShown

        readonly property var dialog: findChild(access, "pinDialog")

        function init() {
            root.allowedCalls = 0
            MessageBar.hide()
        }

        function cleanup() {
            if (dialog.visible)
                dialog.close()
            tryCompare(dialog, "visible", false)
            SettingsProvider.setParentalPIN("")
        }

        function pinField() {
            const field = findChild(dialog.contentItem, "pinField")
            verify(field)
            return field
        }

        // One key click per digit, as a user types.
        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function ask(name) {
            access.check(name, () => { root.allowedCalls += 1 })
        }

        function test_passesAtOnce_data() {
            return [
                { tag: "open name, PIN set", name: "News", pin: "1234" },
                { tag: "restricted name, no PIN", name: "Adult Movies", pin: "" }
            ]
        }

        function test_passesAtOnce(data) {
            SettingsProvider.setParentalPIN(data.pin === "" ? "" : PinHelper.digest(data.pin))
            ask(data.name)
            compare(root.allowedCalls, 1)
            verify(!dialog.visible)
        }

        function test_pinEntry_data() {
            return [
                { tag: "right PIN, Return", typed: "1234", key: Qt.Key_Return, allowed: 1, open: false },
                { tag: "right PIN, Enter", typed: "1234", key: Qt.Key_Enter, allowed: 1, open: false },
                { tag: "wrong PIN", typed: "0000", key: Qt.Key_Return, allowed: 0, open: true },
                { tag: "Escape", typed: "1234", key: Qt.Key_Escape, allowed: 0, open: false }
            ]
        }

        function test_pinEntry(data) {
            SettingsProvider.setParentalPIN(PinHelper.digest("1234"))
            ask("XXX Channel")
            tryCompare(dialog, "opened", true)
            compare(root.allowedCalls, 0)
            const field = pinField()
            tryCompare(field, "activeFocus", true)
            compare(field.text, "")
            type(data.typed)
            compare(field.text, data.typed)
            keyClick(data.key)
            compare(root.allowedCalls, data.allowed)
            if (data.open) {
                verify(dialog.opened)
                compare(MessageBar.text, "Incorrect PIN")
                verify(MessageBar.shown)
            } else {
                tryCompare(dialog, "visible", false)
                verify(!MessageBar.shown)
            }
        }

        // A refused or dismissed request never runs later, even when the PIN comes afterwards.
        function test_dismissedRequestIsForgotten() {
            SettingsProvider.setParentalPIN(PinHelper.digest("1234"))
            ask("18+ Films")
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            dialog.open()
            tryCompare(pinField(), "activeFocus", true)
            type("1234")
            keyClick(Qt.Key_Return)
            compare(root.allowedCalls, 0)
        }
    }
}
