import QtQuick
import QtTest
import Velomar

// Setting and changing the parental PIN through its dialog: typed fields, OK, the red reason of a
// refusal with nothing stored, and a PIN the gate then accepts.
Item {
    id: root
    width: 800
    height: 600

    ParentalControlDialog {
        id: dialog
    }

    TestCase {
        name: "ParentalControlDialog"
        when: windowShown

        function field(name) {
            const found = findChild(dialog.contentItem, name + "Input")
            verify(found, name)
            return found
        }
        function fill(currentPin, newPin, confirmation) {
            dialog.open()
            tryCompare(dialog, "opened", true)
            field("currentPin").text = currentPin
            field("newPin").text = newPin
            field("confirmPin").text = confirmation
            dialog.confirm()
        }
        function errorText() {
            return findChild(dialog.contentItem, "parentalError").text
        }

        function cleanup() {
            if (dialog.visible)
                dialog.close()
            tryCompare(dialog, "visible", false)
            SettingsProvider.setParentalPIN("")
        }

        function test_setThenChange() {
            fill("", "1234", "1234")
            tryCompare(dialog, "visible", false)
            compare(SettingsProvider.parentalPIN, PinHelper.digest("1234"))
            verify(PinHelper.validatePIN("1234"))

            fill("0000", "5678", "5678")
            compare(errorText(), "Incorrect PIN")
            verify(dialog.visible)
            compare(SettingsProvider.parentalPIN, PinHelper.digest("1234"))
        }

        function test_refusals_data() {
            return [
                { tag: "empty", newPin: "", confirmation: "", error: "Please enter a new password" },
                { tag: "too long", newPin: "123456", confirmation: "123456", error: "PIN must be 1 to 4 digits" },
                { tag: "mismatch", newPin: "12", confirmation: "21", error: "Passwords do not match" }
            ]
        }
        function test_refusals(data) {
            fill("", data.newPin, data.confirmation)
            compare(errorText(), data.error)
            verify(dialog.visible)
            compare(SettingsProvider.parentalPIN, "")
        }
    }
}
