import QtQuick
import QtTest
import Velomar

// The dialog frame: its buttons, Enter on the focused button, Escape, and the caller's content.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: dialogComponent
        VelomarDialog {
            title: "Time Format"
            confirmLabel: "Save"
            cancelLabel: "Cancel"
            Text {
                objectName: "dialogBody"
                text: "Twelve or twenty-four hours"
            }
        }
    }

    SignalSpy {
        id: confirmSpy
        signalName: "confirm"
    }

    TestCase {
        name: "VelomarDialog"
        when: windowShown

        function openDialog() {
            const dialog = createTemporaryObject(dialogComponent, root)
            confirmSpy.clear()
            confirmSpy.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function button(dialog, name) {
            const found = findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

        function test_showsTitleLabelsAndContent() {
            const dialog = openDialog()
            compare(button(dialog, "dialogConfirm").label, "Save")
            compare(button(dialog, "dialogCancel").label, "Cancel")
            const body = findChild(dialog.contentItem, "dialogBody")
            verify(body)
            verify(body.visible)
            verify(dialog.width >= 360)
        }

        // Confirm only reports: closing is the caller's choice.
        function test_confirmClickEmitsAndStaysOpen() {
            const dialog = openDialog()
            mouseClick(button(dialog, "dialogConfirm"))
            compare(confirmSpy.count, 1)
            verify(dialog.opened)
        }

        function test_cancelClickClosesWithoutConfirm() {
            const dialog = openDialog()
            mouseClick(button(dialog, "dialogCancel"))
            tryCompare(dialog, "visible", false)
            compare(confirmSpy.count, 0)
        }

        function test_enterOnFocusedButton_data() {
            return [
                { tag: "return on confirm", key: Qt.Key_Return, name: "dialogConfirm", confirms: 1, stays: true },
                { tag: "enter on confirm", key: Qt.Key_Enter, name: "dialogConfirm", confirms: 1, stays: true },
                { tag: "return on cancel", key: Qt.Key_Return, name: "dialogCancel", confirms: 0, stays: false }
            ]
        }

        function test_enterOnFocusedButton(data) {
            const dialog = openDialog()
            const target = button(dialog, data.name)
            target.forceActiveFocus(Qt.TabFocusReason)
            verify(target.activeFocus)
            keyClick(data.key)
            compare(confirmSpy.count, data.confirms)
            if (data.stays)
                verify(dialog.opened)
            else
                tryCompare(dialog, "visible", false)
        }

        function test_escapeClosesWithoutConfirm() {
            const dialog = openDialog()
            button(dialog, "dialogConfirm").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(confirmSpy.count, 0)
        }
    }
}
